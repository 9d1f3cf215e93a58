// Canvas view: paints the run time's raster.
#include <QImage>
#include <QPainter>

#include "platform/ui/qt/qt_views.h"

namespace ivale::ui::qt {
namespace {

class CanvasWidget : public QWidget {
public:
    CanvasWidget(QWidget* parent, int panel, int ctrl) : QWidget(parent), panel_(panel), ctrl_(ctrl) {}

protected:
    // Each paint looks the control up again by its panel and control numbers, so a control that is
    // gone or is no longer a canvas paints nothing. The raster is read as height rows of width
    // pixels each, stored one row after another.
    void paintEvent(QPaintEvent*) override {
        detail::Panel* p;
        detail::Control* c;
        if (detail::lookupKind(panel_, ctrl_, KIND_CANVAS, p, c) != UI_OK) return;
        const detail::CanvasState& cv = *c->canvas;
        if (cv.width <= 0 || cv.height <= 0) return;
        QImage img(cv.width, cv.height, QImage::Format_RGB32);
        for (int y = 0; y < cv.height; ++y) {
            auto* line = reinterpret_cast<uint32_t*>(img.scanLine(y));
            const uint32_t* src = cv.pixels.data() + static_cast<size_t>(y) * cv.width;
            // The top byte is forced to 0xFF because Format_RGB32 expects pixels as 0xffRRGGBB, so
            // whatever the run time keeps in that byte has no effect on the picture.
            for (int x = 0; x < cv.width; ++x) line[x] = 0xFF000000u | src[x];
        }
        QPainter painter(this);
        painter.drawImage(0, 0, img);
    }

private:
    int panel_, ctrl_;
};

class CanvasView : public ControlView {
public:
    CanvasView(Panel& p, Control& c, QWidget* parent) : ControlView(p, c) {
        w_ = new CanvasWidget(parent, panel_, ctrl_);
        makeCaption(c, parent);
        installClickFilter(w_, panel_, ctrl_);
        syncCommon(c);
    }
    QWidget* widget() const override { return w_; }
    // A change to the pixels only schedules a repaint. Any other change also brings the common
    // attributes up to date before the repaint.
    void sync(Control& c, Change what, int, int, int, int) override {
        if (what != Change::Canvas) syncCommon(c);
        w_->update();
    }

private:
    CanvasWidget* w_;
};

}  // namespace

std::unique_ptr<ControlView> makeCanvasView(Panel& p, Control& c, QWidget* parent) {
    return std::make_unique<CanvasView>(p, c, parent);
}

}  // namespace ivale::ui::qt
