#pragma once

#include <QRgb>

// The colours the order lists share: the status colours and the buttons'.
namespace vx::hotel::palette {
inline constexpr QRgb Orange = 0xFFFF9800;
inline constexpr QRgb Green = 0xFF4CAF50;
inline constexpr QRgb Blue = 0xFF2196F3;
inline constexpr QRgb Red = 0xFFF44336;
inline constexpr QRgb Purple = 0xFF9C27B0;
inline constexpr QRgb Grey = 0xFF9E9E9E;
inline constexpr QRgb Olive = 0xFF556B2F;
inline constexpr QRgb DarkGreen = 0xFF2E7D32;
} // namespace vx::hotel::palette
