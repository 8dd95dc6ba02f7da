#pragma once
// Kept for the layouts that carry it: closing its panel does nothing.
#include "platform/engine/component.hpp"

class ExtraBigBannerLeftDisableScript : public nl::Behaviour {};
