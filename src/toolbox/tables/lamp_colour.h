#pragma once

namespace orvik {

// The colours of the panels' status lamps. The widgets turn them into their one set of colours
// (LampQColor in toolbox/widgets/yes_no_shape.h), so every lamp of the console looks alike.
enum class LampColour { Silver, Red, Green, Yellow };

} // namespace orvik
