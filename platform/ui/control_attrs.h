// Control attributes: the general ones (control_attrs.cpp) and those of
// tables, graphs, canvases and timers (in their own files).
#pragma once

#include <string>

#include "platform/ui/runtime.h"

namespace ivale::ui::detail {

// Returned by the kind-specific handlers for an attribute they do not know.
constexpr int ATTR_NOT_MINE = 1;

// A control's caption is the label of its panel named CAP and the control's
// name (a switch's "Reseed" beside it), or nullptr: it is dimmed and brought
// back with the control (the control's view shows it so), so that the
// caption's text looks as dimmed as the control.
Control* captionOf(Panel& p, const Control& c);

int setAttrNumber(Panel& p, Control& c, int attr, double value);
int getAttrNumber(Panel& p, Control& c, int attr, double& value);
int setAttrText(Panel& p, Control& c, int attr, const std::string& value);
int getAttrText(Panel& p, Control& c, int attr, std::string& value);

int tableSetAttr(Panel& p, Control& c, int attr, double value);
int tableGetAttr(Panel& p, Control& c, int attr, double& value);
int graphSetAttr(Panel& p, Control& c, int attr, double value);
int graphGetAttr(Panel& p, Control& c, int attr, double& value);
int graphSetText(Panel& p, Control& c, int attr, const std::string& value);
int graphGetText(Panel& p, Control& c, int attr, std::string& value);
int canvasSetAttr(Panel& p, Control& c, int attr, double value);
int canvasGetAttr(Panel& p, Control& c, int attr, double& value);
// Keeps a canvas raster the size of its control.
void canvasResize(Control& c);

}  // namespace ivale::ui::detail
