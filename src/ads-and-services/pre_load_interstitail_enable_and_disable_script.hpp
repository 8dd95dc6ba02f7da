#pragma once
// Kept for the layouts that carry it: opening its panel does nothing.
#include "platform/engine/component.hpp"

class PreLoadInterstitailEnableAndDisableScript : public nl::Behaviour {};
