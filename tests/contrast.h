#pragma once
// The least contrasts of WCAG 2.1 AA (contrastRatio in paint/kit/colors.h): text, and the edges
// and fills that show a control or its state.
inline constexpr double textContrastLeast = 4.5;
inline constexpr double controlContrastLeast = 3.0;
