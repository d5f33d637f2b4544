#pragma once

namespace vx::ui {

// Installs, once, the program's Vietnamese translation of the toolkit's own
// texts: the file, print and colour dialogs and the standard buttons ("Hủy",
// "Lưu", "Đồng ý", …), which would otherwise speak English. The library's
// entry calls it at start.
void installToolkitTranslation();

} // namespace vx::ui
