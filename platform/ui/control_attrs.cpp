// General control attributes; the kind-specific ones are handed on to the
// table, graph and canvas parts.
#include "platform/ui/control_attrs.h"

namespace ivale::ui::detail {

// Searches the panel's controls in order for a label named "CAP" plus the control's name. The
// first match wins, and controls of other kinds with that name are ignored.
Control* captionOf(Panel& p, const Control& c) {
    const std::string name = "CAP" + c.name;
    for (auto& caption : p.controls)
        if (caption->kind == KIND_LABEL && caption->name == name) return caption.get();
    return nullptr;
}

int setAttrNumber(Panel& p, Control& c, int attr, double value) {
    // The table, graph and canvas handlers see the attribute first, and any answer other than
    // ATTR_NOT_MINE, success or error, is final. Canvas width and height come back unhandled and
    // reach the general cases below.
    int r = ATTR_NOT_MINE;
    if (c.kind == KIND_TABLE) r = tableSetAttr(p, c, attr, value);
    else if (c.kind == KIND_GRAPH) r = graphSetAttr(p, c, attr, value);
    else if (c.kind == KIND_CANVAS) r = canvasSetAttr(p, c, attr, value);
    if (r != ATTR_NOT_MINE) return r;

    // Integer attributes take the value truncated toward zero, so 2.9 becomes 2.
    const int iv = static_cast<int>(value);
    // The change category tells the view what to redo: geometry for position and size, timer for
    // the timer settings, and plain attributes otherwise. Every refused value returns before
    // anything is assigned or notified.
    Change what = Change::Attr;
    switch (attr) {
        case ATTR_DIMMED:
            c.dimmed = iv != 0;
            // The caption follows the control's dimming both ways.
            if (Control* caption = captionOf(p, c)) caption->dimmed = c.dimmed;
            break;
        case ATTR_VISIBLE: c.visible = iv != 0; break;
        case ATTR_TEXT_COLOR: c.textColor = iv; break;
        case ATTR_TEXT_BGCOLOR: c.textBgColor = iv; break;
        case ATTR_LABEL_COLOR: c.labelColor = iv; break;
        case ATTR_FRAME_COLOR: c.frameColor = iv; break;
        case ATTR_TEXT_BOLD: c.bold = iv != 0; break;
        case ATTR_CTRL_MODE:
            // Only these three modes are accepted; a refused mode leaves the old one in place.
            if (iv != CTRL_NORMAL && iv != CTRL_HOT && iv != CTRL_INDICATOR) return UI_ERR_OUT_OF_RANGE;
            c.mode = iv;
            break;
        case ATTR_TOP: c.top = iv; what = Change::Geometry; break;
        case ATTR_LEFT: c.left = iv; what = Change::Geometry; break;
        case ATTR_WIDTH:
        case ATTR_HEIGHT:
            if (iv < 0) return UI_ERR_OUT_OF_RANGE;
            (attr == ATTR_WIDTH ? c.width : c.height) = iv;
            // The canvas raster follows either dimension at once, so pixel indexes match the
            // control's new width and height.
            if (c.kind == KIND_CANVAS) canvasResize(c);
            what = Change::Geometry;
            break;
        case ATTR_MIN_VALUE:
        case ATTR_MAX_VALUE:
            if (c.kind != KIND_NUMERIC) return UI_ERR_WRONG_TYPE;
            (attr == ATTR_MIN_VALUE ? c.min : c.max) = value;
            break;
        case ATTR_PRECISION:
            if (c.kind != KIND_NUMERIC) return UI_ERR_WRONG_TYPE;
            if (iv < 0 || iv > 17) return UI_ERR_OUT_OF_RANGE;
            c.precision = iv;
            break;
        case ATTR_FORMAT:
            if (c.kind != KIND_NUMERIC) return UI_ERR_WRONG_TYPE;
            // Accepted formats run from FORMAT_DECIMAL to FORMAT_ENGINEERING in their enum order.
            if (iv < FORMAT_DECIMAL || iv > FORMAT_ENGINEERING) return UI_ERR_OUT_OF_RANGE;
            c.format = iv;
            break;
        case ATTR_ON_COLOR:
        case ATTR_OFF_COLOR:
            if (c.kind != KIND_TOGGLE && c.kind != KIND_LED) return UI_ERR_WRONG_TYPE;
            (attr == ATTR_ON_COLOR ? c.onColor : c.offColor) = iv;
            break;
        case ATTR_INTERVAL:
            if (c.kind != KIND_TIMER) return UI_ERR_WRONG_TYPE;
            // Written as !(value > 0) so that NaN is refused along with zero and negatives.
            if (!(value > 0)) return UI_ERR_OUT_OF_RANGE;
            c.interval = value;
            what = Change::Timer;
            break;
        case ATTR_ENABLED:
            if (c.kind != KIND_TIMER) return UI_ERR_WRONG_TYPE;
            c.enabled = iv != 0;
            what = Change::Timer;
            break;
        default:
            // An attribute not handled above is refused here; ATTR_DATA_TYPE, readable in
            // getAttrNumber, falls into this case.
            return UI_ERR_WRONG_TYPE;
    }
    notify(p, c, what);
    return UI_OK;
}

int getAttrNumber(Panel& p, Control& c, int attr, double& value) {
    // This uses the same dispatch as setAttrNumber. Booleans come back as 0 or 1, and reading
    // never notifies.
    int r = ATTR_NOT_MINE;
    if (c.kind == KIND_TABLE) r = tableGetAttr(p, c, attr, value);
    else if (c.kind == KIND_GRAPH) r = graphGetAttr(p, c, attr, value);
    else if (c.kind == KIND_CANVAS) r = canvasGetAttr(p, c, attr, value);
    if (r != ATTR_NOT_MINE) return r;

    switch (attr) {
        case ATTR_DIMMED: value = c.dimmed; break;
        case ATTR_VISIBLE: value = c.visible; break;
        case ATTR_TEXT_COLOR: value = c.textColor; break;
        case ATTR_TEXT_BGCOLOR: value = c.textBgColor; break;
        case ATTR_LABEL_COLOR: value = c.labelColor; break;
        case ATTR_FRAME_COLOR: value = c.frameColor; break;
        case ATTR_TEXT_BOLD: value = c.bold; break;
        case ATTR_CTRL_MODE: value = c.mode; break;
        case ATTR_TOP: value = c.top; break;
        case ATTR_LEFT: value = c.left; break;
        case ATTR_WIDTH: value = c.width; break;
        case ATTR_HEIGHT: value = c.height; break;
        case ATTR_DATA_TYPE: value = c.dataType; break;
        case ATTR_MIN_VALUE:
        case ATTR_MAX_VALUE:
            if (c.kind != KIND_NUMERIC) return UI_ERR_WRONG_TYPE;
            value = attr == ATTR_MIN_VALUE ? c.min : c.max;
            break;
        case ATTR_PRECISION:
            if (c.kind != KIND_NUMERIC) return UI_ERR_WRONG_TYPE;
            value = c.precision;
            break;
        case ATTR_FORMAT:
            if (c.kind != KIND_NUMERIC) return UI_ERR_WRONG_TYPE;
            value = c.format;
            break;
        case ATTR_ON_COLOR:
        case ATTR_OFF_COLOR:
            if (c.kind != KIND_TOGGLE && c.kind != KIND_LED) return UI_ERR_WRONG_TYPE;
            value = attr == ATTR_ON_COLOR ? c.onColor : c.offColor;
            break;
        case ATTR_INTERVAL:
            if (c.kind != KIND_TIMER) return UI_ERR_WRONG_TYPE;
            value = c.interval;
            break;
        case ATTR_ENABLED:
            if (c.kind != KIND_TIMER) return UI_ERR_WRONG_TYPE;
            value = c.enabled;
            break;
        default:
            return UI_ERR_WRONG_TYPE;
    }
    return UI_OK;
}

int setAttrText(Panel& p, Control& c, int attr, const std::string& value) {
    // Only graphs have kind-specific text attributes; other kinds go straight to the label and
    // help text.
    if (c.kind == KIND_GRAPH) {
        int r = graphSetText(p, c, attr, value);
        if (r != ATTR_NOT_MINE) return r;
    }
    switch (attr) {
        case ATTR_LABEL_TEXT:
            c.label = value;
            // On a label control the label text is what it displays, so the view is told its value
            // changed rather than an attribute.
            notify(p, c, c.kind == KIND_LABEL ? Change::Value : Change::Attr);
            return UI_OK;
        case ATTR_HELP_TEXT:
            c.help = value;
            notify(p, c, Change::Attr);
            return UI_OK;
        default:
            return UI_ERR_WRONG_TYPE;
    }
}

int getAttrText(Panel& p, Control& c, int attr, std::string& value) {
    if (c.kind == KIND_GRAPH) {
        int r = graphGetText(p, c, attr, value);
        if (r != ATTR_NOT_MINE) return r;
    }
    switch (attr) {
        case ATTR_LABEL_TEXT: value = c.label; return UI_OK;
        case ATTR_HELP_TEXT: value = c.help; return UI_OK;
        // The callback name can be read here but not set through setAttrText.
        case ATTR_CALLBACK_NAME: value = c.callbackName; return UI_OK;
        default: return UI_ERR_WRONG_TYPE;
    }
}

}  // namespace ivale::ui::detail
