#pragma once
// Per-class field and operation tables. Each behaviour class lists its fields
// and public operations once, in its own .cpp:
//
//   NL_REGISTER_TYPE(TimeScript) {
//     t.field("TimerVal", &TimeScript::TimerVal)
//      .field("timerText", &TimeScript::timerText)
//      .op("StartTimer", &TimeScript::StartTimer);
//   }
//
// The tables drive scene loading (fields by name), the console's print, set
// and call, and the error messages for unknown or mistyped fields.
// Field kinds: bool, int32, float, string, Color, vec2/3/4, references to
// objects (Ref<SceneObject>) or components (Ref<T>), and arrays of these.
// Operations take no argument or one int, float, bool or string; an
// operation returning a Routine is started on the component when called.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/routine.hpp"
#include "platform/scene_data/action.hpp"
#include "platform/scene_data/color.hpp"

namespace nl {

using json = nlohmann::json;

/// A value that does not fit a field or argument; `expected` says what would.
class BindError : public std::runtime_error {
 public:
  BindError(std::string expected, std::string detail = {})
      : std::runtime_error(detail.empty() ? "expected " + expected : detail), expected(std::move(expected)) {}
  std::string expected;
};

/// Resolves a reference path ("Levels/Level3/SpawnPos") while binding.
/// Returns nullptr when nothing is there.
using RefResolver = std::function<SceneObject*(std::string_view path)>;

/// The path of an object as the console and the loader write it.
std::string object_path(const SceneObject& o);

struct TypeDesc;
const TypeDesc* type_of(const Component& c);
std::string type_name_of(const Component& c);

// Value conversion ---------------------------------------------------------

template <class T, class Enable = void>
struct FieldTraits;  // specialised per supported type

template <>
struct FieldTraits<bool> {
  static std::string describe() { return "a bool"; }
  static json to_json(const bool& v) { return v; }
  static bool from_json(const json& j, const RefResolver&) {
    if (!j.is_boolean()) throw BindError(describe());
    return j.get<bool>();
  }
};

template <>
struct FieldTraits<std::int32_t> {
  static std::string describe() { return "an integer"; }
  static json to_json(const std::int32_t& v) { return v; }
  static std::int32_t from_json(const json& j, const RefResolver&) {
    if (j.is_number_unsigned()) {
      if (j.get<std::uint64_t>() > static_cast<std::uint64_t>(INT32_MAX)) throw BindError("a 32-bit integer");
      return static_cast<std::int32_t>(j.get<std::uint64_t>());
    }
    if (j.is_number_integer()) {
      auto v = j.get<std::int64_t>();
      if (v < INT32_MIN || v > INT32_MAX) throw BindError("a 32-bit integer");
      return static_cast<std::int32_t>(v);
    }
    if (j.is_number_float()) {
      // Range first: converting an out-of-range double to an integer is undefined.
      double d = j.get<double>();
      if (d >= INT32_MIN && d <= INT32_MAX && d == static_cast<double>(static_cast<std::int32_t>(d)))
        return static_cast<std::int32_t>(d);
    }
    throw BindError(describe());
  }
};

template <>
struct FieldTraits<float> {
  static std::string describe() { return "a number"; }
  static json to_json(const float& v) { return static_cast<double>(v); }
  static float from_json(const json& j, const RefResolver&) {
    if (!j.is_number()) throw BindError(describe());
    return j.get<float>();
  }
};

template <>
struct FieldTraits<std::string> {
  static std::string describe() { return "a string"; }
  static json to_json(const std::string& v) { return v; }
  static std::string from_json(const json& j, const RefResolver&) {
    if (!j.is_string()) throw BindError(describe());
    return j.get<std::string>();
  }
};

template <>
struct FieldTraits<Color> {
  static std::string describe() { return "a colour [r, g, b] or [r, g, b, a] of numbers"; }
  static json to_json(const Color& c) { return json::array({c.r, c.g, c.b, c.a}); }
  static Color from_json(const json& j, const RefResolver&) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) throw BindError(describe());
    for (auto& e : j)
      if (!e.is_number()) throw BindError(describe());
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
  }
};

template <int N>
struct VecTraits {
  using V = glm::vec<N, float, glm::defaultp>;
  static std::string describe() { return "an array of " + std::to_string(N) + " numbers"; }
  static json to_json(const V& v) {
    json a = json::array();
    for (int i = 0; i < N; ++i) a.push_back(static_cast<double>(v[i]));
    return a;
  }
  static V from_json(const json& j, const RefResolver&) {
    if (!j.is_array() || j.size() != static_cast<std::size_t>(N)) throw BindError(describe());
    V v{};
    for (int i = 0; i < N; ++i) {
      if (!j[i].is_number()) throw BindError(describe());
      v[i] = j[i].get<float>();
    }
    return v;
  }
};
template <> struct FieldTraits<glm::vec2> : VecTraits<2> {};
template <> struct FieldTraits<glm::vec3> : VecTraits<3> {};
template <> struct FieldTraits<glm::vec4> : VecTraits<4> {};

namespace detail {
inline std::string ref_path(const json& j) {
  if (j.is_object() && j.size() == 1 && j.contains("ref") && j["ref"].is_string()) return j["ref"].get<std::string>();
  throw BindError("null or {\"ref\": \"path/of/object\"}");
}
}  // namespace detail

template <>
struct FieldTraits<Ref<SceneObject>> {
  static std::string describe() { return "null or {\"ref\": \"path/of/object\"}"; }
  static json to_json(const Ref<SceneObject>& r) { return r ? json(object_path(*r)) : json(nullptr); }
  static Ref<SceneObject> from_json(const json& j, const RefResolver& resolve) {
    if (j.is_null()) return {};
    std::string path = detail::ref_path(j);
    SceneObject* o = resolve(path);
    if (!o) throw BindError(describe(), "no object at \"" + path + "\"");
    return Ref<SceneObject>(o);
  }
};

std::string component_type_label(const std::type_info& t);

template <class T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static std::string describe() { return "null or {\"ref\": \"path\"} of an object with a " + component_type_label(typeid(T)); }
  static json to_json(const Ref<T>& r) { return r ? json(object_path(r->object())) : json(nullptr); }
  static Ref<T> from_json(const json& j, const RefResolver& resolve) {
    if (j.is_null()) return {};
    std::string path = detail::ref_path(j);
    SceneObject* o = resolve(path);
    if (!o) throw BindError(describe(), "no object at \"" + path + "\"");
    T* c = o->get_component<T>();
    if (!c) throw BindError(describe(), "the object at \"" + path + "\" has no " + component_type_label(typeid(T)));
    return Ref<T>(c);
  }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static std::string describe() { return "an array of " + FieldTraits<T>::describe(); }
  static json to_json(const std::vector<T>& v) {
    json a = json::array();
    for (const T& e : v) a.push_back(FieldTraits<T>::to_json(e));
    return a;
  }
  static std::vector<T> from_json(const json& j, const RefResolver& resolve) {
    if (!j.is_array()) throw BindError(describe());
    std::vector<T> out;
    out.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      try {
        out.push_back(FieldTraits<T>::from_json(j[i], resolve));
      } catch (const BindError& e) {
        throw BindError(e.expected, "[" + std::to_string(i) + "]: " + e.what());
      }
    }
    return out;
  }
};

// Descriptions ----------------------------------------------------------------

enum class ArgKind { None, Int, Float, Bool, String };
std::string_view arg_kind_name(ArgKind k);

struct OpArg {
  ArgKind kind = ArgKind::None;
  std::int32_t i = 0;
  float f = 0;
  bool b = false;
  std::string s;
};

struct FieldDesc {
  std::string name;
  std::string expected;  // what a value must look like, for error messages
  std::function<json(const Component&)> get;
  /// Throws BindError when the value does not fit.
  std::function<void(Component&, const json&, const RefResolver&)> set;
  /// For array fields: the element at i (json null when out of range).
  std::function<json(const Component&, std::size_t)> element;
  /// For reference fields (and arrays of them): the object referred to.
  std::function<SceneObject*(const Component&, std::optional<std::size_t>)> target;
  /// For references to components (and arrays of them): the component referred to.
  std::function<Component*(const Component&, std::optional<std::size_t>)> target_component;
};

struct OpDesc {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const OpArg&)> call;
};

struct TypeDesc {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> make;
  std::vector<FieldDesc> fields;
  std::vector<OpDesc> ops;
  std::type_index base_type = typeid(void);

  const TypeDesc* base() const;
  /// A field of this type or one of its bases.
  const FieldDesc* field(std::string_view name) const;
  const OpDesc* op(std::string_view name) const;
  /// Every field name, own fields first, then the bases'.
  std::vector<std::string> field_names() const;
  /// True if this type is `other` or derives from it.
  bool is_a(const TypeDesc& other) const;
};

class TypeRegistry {
 public:
  static TypeRegistry& instance();
  void add(TypeDesc desc);
  const TypeDesc* find(std::string_view name) const;
  const TypeDesc* find(std::type_index t) const;
  std::vector<const TypeDesc*> all() const;

 private:
  std::vector<std::unique_ptr<TypeDesc>> types_;
  // Lookups run for every component and field of every load.
  std::unordered_map<std::string_view, const TypeDesc*> by_name_;
  std::unordered_map<std::type_index, const TypeDesc*> by_type_;
};

namespace detail {
template <class A>
using bare_t = std::remove_cvref_t<A>;

template <class A>
constexpr ArgKind arg_kind_of() {
  using B = bare_t<A>;
  if constexpr (std::is_same_v<B, bool>) return ArgKind::Bool;
  else if constexpr (std::is_same_v<B, std::int32_t>) return ArgKind::Int;
  else if constexpr (std::is_same_v<B, float>) return ArgKind::Float;
  else if constexpr (std::is_same_v<B, std::string>) return ArgKind::String;
  else static_assert(sizeof(A) == 0, "an operation's argument must be bool, int32_t, float or std::string");
}

template <class A>
decltype(auto) arg_value(const OpArg& a) {
  using B = bare_t<A>;
  if constexpr (std::is_same_v<B, bool>) return a.b;
  else if constexpr (std::is_same_v<B, std::int32_t>) return a.i;
  else if constexpr (std::is_same_v<B, float>) return a.f;
  else return (a.s);
}

template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {
  using elem = T;
};
template <class T>
struct is_ref : std::false_type {};
template <class T>
struct is_ref<Ref<T>> : std::true_type {};
}  // namespace detail

template <class C>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeDesc& d) : d_(d) {}

  template <class M>
  TypeBuilder& field(const char* name, M C::*member) {
    FieldDesc f;
    f.name = name;
    f.expected = FieldTraits<M>::describe();
    f.get = [member](const Component& c) { return FieldTraits<M>::to_json(static_cast<const C&>(c).*member); };
    f.set = [member](Component& c, const json& j, const RefResolver& r) {
      static_cast<C&>(c).*member = FieldTraits<M>::from_json(j, r);
    };
    if constexpr (detail::is_vector<M>::value) {
      using E = typename detail::is_vector<M>::elem;
      f.element = [member](const Component& c, std::size_t i) -> json {
        const auto& v = static_cast<const C&>(c).*member;
        return i < v.size() ? FieldTraits<E>::to_json(v[i]) : json(nullptr);
      };
      if constexpr (detail::is_ref<E>::value) {
        f.target = [member](const Component& c, std::optional<std::size_t> i) -> SceneObject* {
          const auto& v = static_cast<const C&>(c).*member;
          if (!i || *i >= v.size() || !v[*i]) return nullptr;
          return object_of(v[*i]);
        };
        if constexpr (!std::is_same_v<E, Ref<SceneObject>>) {
          f.target_component = [member](const Component& c, std::optional<std::size_t> i) -> Component* {
            const auto& v = static_cast<const C&>(c).*member;
            return i && *i < v.size() ? v[*i].get() : nullptr;
          };
        }
      }
    } else if constexpr (detail::is_ref<M>::value) {
      f.target = [member](const Component& c, std::optional<std::size_t>) -> SceneObject* {
        const auto& r = static_cast<const C&>(c).*member;
        return r ? object_of(r) : nullptr;
      };
      if constexpr (!std::is_same_v<M, Ref<SceneObject>>) {
        f.target_component = [member](const Component& c, std::optional<std::size_t>) -> Component* {
          return (static_cast<const C&>(c).*member).get();
        };
      }
    }
    d_.fields.push_back(std::move(f));
    return *this;
  }

  /// A field kept elsewhere than in a member (the owner's transform, say):
  /// `get(const C&)` reads it, `set(C&, M)` writes it and may throw BindError.
  template <class M, class Get, class Set>
  TypeBuilder& property(const char* name, Get get, Set set) {
    FieldDesc f;
    f.name = name;
    f.expected = FieldTraits<M>::describe();
    f.get = [get](const Component& c) { return FieldTraits<M>::to_json(get(static_cast<const C&>(c))); };
    f.set = [set](Component& c, const json& j, const RefResolver& r) { set(static_cast<C&>(c), FieldTraits<M>::from_json(j, r)); };
    d_.fields.push_back(std::move(f));
    return *this;
  }

  template <class R>
  TypeBuilder& op(const char* name, R (C::*fn)()) {
    d_.ops.push_back({name, ArgKind::None, [fn](Component& c, const OpArg&) { invoke(c, [&] { return (static_cast<C&>(c).*fn)(); }); }});
    return *this;
  }
  template <class R, class A>
  TypeBuilder& op(const char* name, R (C::*fn)(A)) {
    d_.ops.push_back({name, detail::arg_kind_of<A>(), [fn](Component& c, const OpArg& a) {
                        invoke(c, [&] { return (static_cast<C&>(c).*fn)(detail::arg_value<A>(a)); });
                      }});
    return *this;
  }

  template <class R>
  TypeBuilder& op(const char* name, R (C::*fn)() const) {
    d_.ops.push_back({name, ArgKind::None, [fn](Component& c, const OpArg&) { invoke(c, [&] { return (static_cast<C&>(c).*fn)(); }); }});
    return *this;
  }

  /// Inherits the fields and operations registered for base class B.
  template <class B>
  TypeBuilder& base() {
    static_assert(std::is_base_of_v<B, C>);
    d_.base_type = typeid(B);
    return *this;
  }

 private:
  template <class T>
  static SceneObject* object_of(const Ref<T>& r) {
    if constexpr (std::is_same_v<T, SceneObject>) return r.get();
    else return &r->object();
  }
  template <class F>
  static void invoke(Component& c, F&& f) {
    using R = decltype(f());
    if constexpr (std::is_same_v<R, Routine>) c.start(f());
    else f();
  }
  TypeDesc& d_;
};

template <class C>
struct TypeRegistrar {
  TypeRegistrar(const char* name, void (*describe)(TypeBuilder<C>&)) {
    TypeDesc d;
    d.name = name;
    d.type = typeid(C);
    if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>)
      d.make = [] { return std::unique_ptr<Component>(std::make_unique<C>()); };
    TypeBuilder<C> b(d);
    describe(b);
    TypeRegistry::instance().add(std::move(d));
  }
};

/// Button and slider operations (see action.hpp); defined in action.cpp.
template <>
struct FieldTraits<Action> {
  static std::string describe();
  static json to_json(const Action& a);
  /// Checks at load time that the target has the operation and the argument fits it.
  static Action from_json(const json& j, const RefResolver& resolve);
};

}  // namespace nl

#define NL_REGISTER_TYPE(Class)                                                                     \
  static void nl_describe_##Class(::nl::TypeBuilder<Class>& t);                                     \
  [[maybe_unused]] static const ::nl::TypeRegistrar<Class> nl_registrar_##Class(#Class, &nl_describe_##Class); \
  static void nl_describe_##Class([[maybe_unused]] ::nl::TypeBuilder<Class>& t)
