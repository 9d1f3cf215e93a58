// Builds a control's run-time state from its resource declaration.
#pragma once

#include <memory>

#include "platform/ui/runtime.h"

namespace ivale::ui::detail {

std::unique_ptr<Control> buildControl(const res::ControlDecl& decl);
// Value of an empty cell of the given format (0 or empty text).
Value emptyCellValue(const CellFormat& format);

}  // namespace ivale::ui::detail
