// OpenAL Soft is opened when the mixer first opens, not linked: with the sound
// libraries it pulls in it was a fifth of what the loader did at every start,
// and a headless run (tests, benchmarks, the autopilot) plays through the
// silent backend. The functions the mixer calls are defined here and hand on
// to the library.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <dlfcn.h>

#include <string>

#include "platform/engine/log.hpp"
#include "platform/engine/opened_library.hpp"

// Every OpenAL function the mixer calls: return type, name, parameters, the call's arguments.
#define NL_AL_FUNCTIONS(X)                                                                                       \
  X(void, alBufferData, (ALuint b, ALenum f, const ALvoid* d, ALsizei n, ALsizei hz), (b, f, d, n, hz))          \
  X(void, alDeleteBuffers, (ALsizei n, const ALuint* b), (n, b))                                                \
  X(void, alDeleteSources, (ALsizei n, const ALuint* s), (n, s))                                                \
  X(void, alDistanceModel, (ALenum m), (m))                                                                     \
  X(void, alDopplerFactor, (ALfloat v), (v))                                                                    \
  X(void, alGenBuffers, (ALsizei n, ALuint * b), (n, b))                                                        \
  X(void, alGenSources, (ALsizei n, ALuint * s), (n, s))                                                        \
  X(ALenum, alGetError, (void), ())                                                                             \
  X(void, alGetSourcef, (ALuint s, ALenum p, ALfloat * v), (s, p, v))                                           \
  X(void, alGetSourcei, (ALuint s, ALenum p, ALint * v), (s, p, v))                                             \
  X(void, alListener3f, (ALenum p, ALfloat a, ALfloat b, ALfloat c), (p, a, b, c))                              \
  X(void, alListenerf, (ALenum p, ALfloat v), (p, v))                                                           \
  X(void, alListenerfv, (ALenum p, const ALfloat* v), (p, v))                                                   \
  X(void, alSource3f, (ALuint s, ALenum p, ALfloat a, ALfloat b, ALfloat c), (s, p, a, b, c))                   \
  X(void, alSourcePlay, (ALuint s), (s))                                                                        \
  X(void, alSourceStop, (ALuint s), (s))                                                                        \
  X(void, alSourcef, (ALuint s, ALenum p, ALfloat v), (s, p, v))                                                \
  X(void, alSourcei, (ALuint s, ALenum p, ALint v), (s, p, v))                                                  \
  X(void, alSpeedOfSound, (ALfloat v), (v))                                                                     \
  X(ALCboolean, alcCloseDevice, (ALCdevice * d), (d))                                                           \
  X(ALCcontext*, alcCreateContext, (ALCdevice * d, const ALCint* attrs), (d, attrs))                            \
  X(void, alcDestroyContext, (ALCcontext * c), (c))                                                             \
  X(ALCdevice*, alcLoopbackOpenDeviceSOFT, (const ALCchar* name), (name))                                       \
  X(ALCboolean, alcMakeContextCurrent, (ALCcontext * c), (c))                                                   \
  X(void, alcRenderSamplesSOFT, (ALCdevice * d, ALCvoid * buf, ALCsizei n), (d, buf, n))

namespace {

constexpr const char* kLibrary = "libopenal.so.1";

struct OpenAl {
#define NL_AL_SLOT(ret, name, params, args) decltype(&::name) name = nullptr;
  NL_AL_FUNCTIONS(NL_AL_SLOT)
#undef NL_AL_SLOT
  bool ok = false;
};

using nl::opened_library::find;
// A call OpenAL could not be opened for gives nothing (no device, so the mixer
// reports that it cannot open and sound stays off).
using nl::opened_library::nothing;

const OpenAl& openal() {
  static const OpenAl api = [] {
    OpenAl a;
    void* lib = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* why = dlerror();
      nl::log::warnf("cannot load OpenAL: {}", why ? why : kLibrary);
      return a;
    }
    std::string missing;
#define NL_AL_FIND(ret, name, params, args) find(lib, #name, a.name, missing);
    NL_AL_FUNCTIONS(NL_AL_FIND)
#undef NL_AL_FIND
    if (!missing.empty()) {
      nl::log::warnf("cannot load OpenAL: {} has no {}", kLibrary, missing);
      return a;
    }
    a.ok = true;
    return a;
  }();
  return api;
}

}  // namespace

extern "C" {

#define NL_AL_DEFINE(ret, name, params, args) \
  ret AL_APIENTRY name params {               \
    const OpenAl& nl_al = openal();           \
    if (!nl_al.ok) return nothing<ret>();     \
    return nl_al.name args;                   \
  }
NL_AL_FUNCTIONS(NL_AL_DEFINE)
#undef NL_AL_DEFINE

}  // extern "C"
