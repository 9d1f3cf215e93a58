// Canvas controls (a raster kept by the run time) and the mouse state.
#include <algorithm>
#include <cstdlib>

#include "platform/ui/control_attrs.h"
#include "platform/ui/runtime.h"

namespace ivale::ui {
namespace detail {
namespace {

// When the first member r is negative it holds the error code, which each public function below
// returns unchanged.
Found canvasCtrl(int panel, int ctrl) { return lookupKind(panel, ctrl, KIND_CANVAS); }

// Points outside the raster are dropped, and a colour with bit 0x1000000 set draws nothing. Pixels
// are row-major with the low 24 bits of the colour each: on a 100-wide canvas, (3, 2) is index
// 2*100+3 = 203.
void putPixel(CanvasState& cv, int x, int y, int color) {
    if (x < 0 || y < 0 || x >= cv.width || y >= cv.height) return;
    if (color & 0x1000000) return;  // transparent
    cv.pixels[static_cast<size_t>(y) * cv.width + x] = static_cast<uint32_t>(color & 0xFFFFFF);
}

// Clips the rectangle to the raster before filling row by row; the transparent bit skips the fill,
// as in putPixel.
void fillRect(CanvasState& cv, int left, int top, int width, int height, int color) {
    if (color & 0x1000000) return;
    const int x0 = std::max(0, left), y0 = std::max(0, top);
    const int x1 = std::min(cv.width, left + width), y1 = std::min(cv.height, top + height);
    for (int y = y0; y < y1; ++y)
        std::fill(cv.pixels.begin() + static_cast<size_t>(y) * cv.width + x0,
                  cv.pixels.begin() + static_cast<size_t>(y) * cv.width + x1,
                  static_cast<uint32_t>(color & 0xFFFFFF));
}

// Bresenham line with a square pen of the pen width.
void drawLine(CanvasState& cv, int x0, int y0, int x1, int y1) {
    // A pen of width w paints a w by w square reaching half = (w-1)/2 pixels up and left of each
    // point: w=3 covers x-1..x+1, and w=4 covers x-1..x+2, one more pixel on the right and bottom.
    const int w = std::max(1, cv.penWidth), half = (w - 1) / 2;
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        if (w == 1) putPixel(cv, x0, y0, cv.penColor);
        else fillRect(cv, x0 - half, y0 - half, w, w, cv.penColor);
        // The test comes after drawing, so both end points are painted and a zero-length line
        // paints one point.
        if (x0 == x1 && y0 == y1) break;
        int e2 = 2 * err;
        // One or both steps can happen per pass. For (0,0) to (2,1): dx=2, dy=-1, err=1; e2=2
        // steps both axes to (1,1) with err 2; then e2=4 steps x only, to (2,1).
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

}  // namespace

// Copies the overlapping top-left part into a raster of the new size filled with background, so
// shrinking drops pixels and growing shows background. The old cv.width and cv.height index the
// copy, so they change last.
void canvasResize(Control& c) {
    CanvasState& cv = *c.canvas;
    std::vector<uint32_t> px(static_cast<size_t>(c.width) * c.height,
                             static_cast<uint32_t>(cv.bgColor & 0xFFFFFF));
    for (int y = 0; y < std::min(cv.height, c.height); ++y)
        for (int x = 0; x < std::min(cv.width, c.width); ++x)
            px[static_cast<size_t>(y) * c.width + x] = cv.pixels[static_cast<size_t>(y) * cv.width + x];
    cv.pixels.swap(px);
    cv.width = c.width;
    cv.height = c.height;
}

// Attributes other than the pen return ATTR_NOT_MINE so setAttrNumber handles them. The pen width
// must be 1..255 after truncation; colours are stored unchecked.
int canvasSetAttr(Panel&, Control& c, int attr, double value) {
    CanvasState& cv = *c.canvas;
    const int iv = static_cast<int>(value);
    switch (attr) {
        case ATTR_PEN_COLOR: cv.penColor = iv; return UI_OK;
        case ATTR_PEN_FILL_COLOR: cv.fillColor = iv; return UI_OK;
        case ATTR_PEN_WIDTH:
            if (iv < 1 || iv > 255) return UI_ERR_OUT_OF_RANGE;
            cv.penWidth = iv;
            return UI_OK;
        default: return ATTR_NOT_MINE;
    }
}

int canvasGetAttr(Panel&, Control& c, int attr, double& value) {
    CanvasState& cv = *c.canvas;
    switch (attr) {
        case ATTR_PEN_COLOR: value = cv.penColor; return UI_OK;
        case ATTR_PEN_FILL_COLOR: value = cv.fillColor; return UI_OK;
        case ATTR_PEN_WIDTH: value = cv.penWidth; return UI_OK;
        default: return ATTR_NOT_MINE;
    }
}

}  // namespace detail

using namespace detail;

int canvasDrawLine(int panel, int ctrl, int x1, int y1, int x2, int y2) {
    auto [r, p, c] = canvasCtrl(panel, ctrl);
    if (r < 0) return r;
    drawLine(*c->canvas, x1, y1, x2, y2);
    c->canvas->penX = x2;
    c->canvas->penY = y2;
    notify(*p, *c, Change::Canvas);
    return UI_OK;
}

int canvasDrawRect(int panel, int ctrl, Rect rect, bool filled) {
    auto [r, p, c] = canvasCtrl(panel, ctrl);
    if (r < 0) return r;
    if (rect.width < 0 || rect.height < 0) return UI_ERR_OUT_OF_RANGE;
    CanvasState& cv = *c->canvas;
    // A zero size draws nothing but still notifies. The outline goes over the fill with a
    // one-pixel pen whatever the pen width, which is restored afterwards. Edges are inclusive:
    // left 10 and width 5 outline columns 10 to 14.
    if (rect.width > 0 && rect.height > 0) {
        if (filled) fillRect(cv, rect.left, rect.top, rect.width, rect.height, cv.fillColor);
        const int l = rect.left, t = rect.top, rr = rect.left + rect.width - 1,
                  b = rect.top + rect.height - 1;
        const int keepW = cv.penWidth;
        cv.penWidth = 1;
        drawLine(cv, l, t, rr, t);
        drawLine(cv, rr, t, rr, b);
        drawLine(cv, rr, b, l, b);
        drawLine(cv, l, b, l, t);
        cv.penWidth = keepW;
    }
    notify(*p, *c, Change::Canvas);
    return UI_OK;
}

int canvasClear(int panel, int ctrl, Rect rect) {
    auto [r, p, c] = canvasCtrl(panel, ctrl);
    if (r < 0) return r;
    CanvasState& cv = *c->canvas;
    if (rect.width < 0 || rect.height < 0) rect = Rect{0, 0, cv.height, cv.width};
    // The background is masked to 24 bits, so a clear always paints. A negative width or height
    // clears with a rectangle built from the raster's size.
    fillRect(cv, rect.left, rect.top, rect.width, rect.height, cv.bgColor & 0xFFFFFF);
    notify(*p, *c, Change::Canvas);
    return UI_OK;
}

int canvasSetPenPosition(int panel, int ctrl, int x, int y) {
    auto [r, p, c] = canvasCtrl(panel, ctrl);
    if (r < 0) return r;
    c->canvas->penX = x;
    c->canvas->penY = y;
    return UI_OK;
}

int canvasGetPenPosition(int panel, int ctrl, int& x, int& y) {
    auto [r, p, c] = canvasCtrl(panel, ctrl);
    if (r < 0) return r;
    x = c->canvas->penX;
    y = c->canvas->penY;
    return UI_OK;
}

// Works on a control of any kind. The front end reports panel coordinates, and subtracting the
// control's left and top makes them relative, negative above or left of the control.
int getRelativeMouseState(int panel, int ctrl, int& x, int& y, int& leftDown, int& rightDown) {
    auto [r, p, c] = lookup(panel, ctrl);
    if (r < 0) return r;
    int px = 0, py = 0;
    bool l = false, rt = false;
    frontend()->mouseState(*p, px, py, l, rt);
    x = px - c->left;
    y = py - c->top;
    leftDown = l ? 1 : 0;
    rightDown = rt ? 1 : 0;
    return UI_OK;
}

int setMouseCursor(int shape) {
    if (!runTimeStarted()) return UI_ERR_NOT_STARTED;
    if (shape < CURSOR_ARROW || shape > CURSOR_HOURGLASS) return UI_ERR_OUT_OF_RANGE;
    frontend()->setMouseCursor(shape);
    return UI_OK;
}

}  // namespace ivale::ui
