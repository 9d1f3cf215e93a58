// Table view: a model that reads the run time's cells directly (no copy),
// a delegate that draws per-cell grid-line colours, user edits and clicks.
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>

#include "platform/ui/qt/qt_views.h"

namespace ivale::ui::qt {
namespace {

// Looks the control up again on every call, by panel handle and control id, so the model never
// keeps a pointer into run-time state. It returns null when the panel or control is gone or is not
// a table, and every member of TableModel then sees an empty table.
const detail::TableState* tableOf(int panel, int ctrl) {
    detail::Panel* p;
    detail::Control* c;
    if (detail::lookupKind(panel, ctrl, KIND_TABLE, p, c) != UI_OK) return nullptr;
    return c->table.get();
}

// String cells show their stored text. Every other cell is formatted from its numeric value with
// the cell's data type, format and precision. setData compares an edit against this same text, so
// the two must stay in step.
QString cellText(const detail::TableCell& cell) {
    if (cell.fmt.cellType == CELL_STRING) return QString::fromStdString(cell.value.s);
    return QString::fromStdString(detail::formatNumber(detail::numericOf(cell.value), cell.fmt.dataType,
                                                       cell.fmt.format, cell.fmt.precision));
}

// Holds only the panel handle and control id, and reads cells through tableOf on every call. Model
// rows and columns count from 0, the run time's from 1: setData and the click filter add 1, and
// cellsChanged subtracts 1.
class TableModel : public QAbstractTableModel {
public:
    TableModel(QObject* parent, int panel, int ctrl) : QAbstractTableModel(parent), panel_(panel), ctrl_(ctrl) {}

    // A flat table: a valid parent never has children, so only the root reports rows and columns.
    int rowCount(const QModelIndex& parent = {}) const override {
        const auto* t = tableOf(panel_, ctrl_);
        return parent.isValid() || !t ? 0 : t->numRows;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        const auto* t = tableOf(panel_, ctrl_);
        return parent.isValid() || !t ? 0 : t->numCols;
    }
    // Checks the index against the table's current size, so an index made before the table shrank
    // gives null rather than a read past the cells. Every other member of the model relies on this
    // check.
    const detail::TableCell* cell(const QModelIndex& i) const {
        const auto* t = tableOf(panel_, ctrl_);
        if (!t || !i.isValid() || i.row() >= t->numRows || i.column() >= t->numCols) return nullptr;
        return &t->cells[i.row()][i.column()];
    }
    QVariant data(const QModelIndex& i, int role) const override {
        const detail::TableCell* c = cell(i);
        if (!c) return {};
        switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole: return cellText(*c);
            case Qt::ForegroundRole: return toQColor(c->fmt.textColor);
            case Qt::BackgroundRole:
                // An invalid variant lets the view's own background show through a transparent
                // cell.
                return isTransparent(c->fmt.bgColor) ? QVariant() : QVariant(toQColor(c->fmt.bgColor));
            case Qt::TextAlignmentRole:
                // Numbers sit on the right and all other cells on the left, both centred
                // vertically.
                return c->fmt.cellType == CELL_NUMERIC ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                       : int(Qt::AlignLeft | Qt::AlignVCenter);
            default: return {};
        }
    }
    // A cell outside the table gets no flags. It is editable only when the control lookup succeeds
    // and neither the control nor the cell is in indicator mode.
    Qt::ItemFlags flags(const QModelIndex& i) const override {
        const detail::TableCell* c = cell(i);
        if (!c) return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        detail::Panel* p;
        detail::Control* ctl;
        if (detail::lookup(panel_, ctrl_, p, ctl) == UI_OK && ctl->mode != CTRL_INDICATOR &&
            c->fmt.mode != CTRL_INDICATOR)
            f |= Qt::ItemIsEditable;
        return f;
    }
    bool setData(const QModelIndex& i, const QVariant& v, int role) override {
        const detail::TableCell* c = cell(i);
        if (!c || role != Qt::EditRole) return false;
        const QString text = v.toString();
        // Text as shown: nothing was edited, the stored value stays exact.
        if (text == cellText(*c)) return true;
        // Sends the typed text to the run time 1-based, so an edit of model row 0, column 2 sets
        // cell (1, 3). The edit counts as taken only when the run time answers UI_OK.
        return detail::userSetTableCellText(panel_, ctrl_, i.row() + 1, i.column() + 1,
                                            text.toStdString()) == UI_OK;
    }
    // An empty label shows the 1-based section number, so an unlabelled third column reads 3.
    // Roles other than display, and sections beyond the label list, return an invalid variant.
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (role != Qt::DisplayRole) return {};
        const auto* t = tableOf(panel_, ctrl_);
        if (!t) return {};
        const auto& labels = o == Qt::Horizontal ? t->colLabels : t->rowLabels;
        if (section < 0 || section >= static_cast<int>(labels.size())) return {};
        if (labels[section].empty()) return section + 1;
        return QString::fromStdString(labels[section]);
    }
    // The data lives in the run time, so nothing changes between the begin and end calls. The pair
    // only makes attached views ask again for the size and every cell after the table's shape
    // changed.
    void reset() {
        beginResetModel();
        endResetModel();
    }
    // Takes a 1-based top-left corner and a size. Top 2, left 3, height 4, width 1 marks model
    // rows 1 to 4 in column 2, from index(1, 2) to index(4, 2). A range with no height or no width
    // is ignored.
    void cellsChanged(int top, int left, int height, int width) {
        if (height <= 0 || width <= 0) return;
        emit dataChanged(index(top - 1, left - 1), index(top + height - 2, left + width - 2));
    }

private:
    int panel_, ctrl_;
};

// Draws each cell's right and bottom grid lines in its own frame colour.
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(QObject* parent, TableModel* model) : QStyledItemDelegate(parent), model_(model) {}
    // The table's grid colour, used for every cell with a negative frameColor. TableView::sync
    // keeps it equal to the table state's gridColor.
    int gridColor = COLOR_GRAY;

    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& i) const override {
        // The base paint goes first, so the lines are drawn over the cell's background and text.
        QStyledItemDelegate::paint(p, opt, i);
        const detail::TableCell* c = model_->cell(i);
        const int color = c && c->fmt.frameColor >= 0 ? c->fmt.frameColor : gridColor;
        if (isTransparent(color)) return;
        // Saving and restoring the painter keeps the line pen from leaking into the painting of
        // later cells.
        p->save();
        p->setPen(toQColor(color));
        const QRect r = opt.rect;
        // Each cell draws only its right and bottom edges, and the grid is switched off in the
        // view. Lines between cells therefore come from one cell each, and the table's outer left
        // and top edges get none.
        p->drawLine(r.topRight(), r.bottomRight());
        p->drawLine(r.bottomLeft(), r.bottomRight());
        p->restore();
    }

private:
    TableModel* model_;
};

// Parented to the view, so it is deleted with it. It is installed on the viewport, so event
// positions are in the coordinates indexAt expects.
class CellClickFilter : public QObject {
public:
    CellClickFilter(QTableView* view, int panel, int ctrl) : QObject(view), view_(view), panel_(panel), ctrl_(ctrl) {}

protected:
    bool eventFilter(QObject*, QEvent* ev) override {
        if (ev->type() != QEvent::MouseButtonPress && ev->type() != QEvent::MouseButtonDblClick) return false;
        auto* me = static_cast<QMouseEvent*>(ev);
        QModelIndex i = view_->indexAt(me->position().toPoint());
        // A press outside every cell, such as the empty area below the last row, passes on
        // unreported.
        if (!i.isValid()) return false;
        // A right press or right double press reports a right click. A left double press reports a
        // double click. A left press reports a left click, and any other button passes on. A left
        // double click therefore reports a left click first, then a double click.
        int event = EVENT_LEFT_CLICK;
        if (me->button() == Qt::RightButton) event = EVENT_RIGHT_CLICK;
        else if (ev->type() == QEvent::MouseButtonDblClick) event = EVENT_LEFT_DOUBLE_CLICK;
        else if (me->button() != Qt::LeftButton) return false;
        detail::userClickTableCell(panel_, ctrl_, i.row() + 1, i.column() + 1, event);
        // Only right clicks are consumed, so the view does not act on them. Left presses reach the
        // view, which selects the cell and may start editing it.
        return event == EVENT_RIGHT_CLICK;
    }

private:
    QTableView* view_;
    int panel_, ctrl_;
};

class TableView : public ControlView {
public:
    // The model and delegate are children of view_ and are deleted with it. The model must be set
    // before the sync at the end of the constructor, which resets it.
    TableView(Panel& p, Control& c, QWidget* parent) : ControlView(p, c) {
        view_ = new QTableView(parent);
        makeCaption(c, parent);
        model_ = new TableModel(view_, panel_, ctrl_);
        delegate_ = new GridDelegate(view_, model_);
        view_->setModel(model_);
        view_->setItemDelegate(delegate_);
        view_->setShowGrid(false);
        view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        view_->setSelectionMode(QAbstractItemView::SingleSelection);
        view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view_->setContextMenuPolicy(Qt::NoContextMenu);
        view_->viewport()->installEventFilter(new CellClickFilter(view_, panel_, ctrl_));
        // The handler captures the handle, id and widget rather than this, and view_ is its
        // context, so the connection ends with the widget. It looks the control up on each call
        // and does nothing if the control is gone.
        const int panel = panel_, ctrl = ctrl_;
        QTableView* v = view_;
        // Either scroll bar reports both positions together, whichever one moved.
        auto scrolled = [panel, ctrl, v](int) {
            detail::Panel* p;
            detail::Control* c;
            if (detail::lookupKind(panel, ctrl, KIND_TABLE, p, c) == UI_OK)
                detail::tableScrolledByUser(*c, v->verticalScrollBar()->value(),
                                            v->horizontalScrollBar()->value());
        };
        QObject::connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, view_, scrolled);
        QObject::connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, view_, scrolled);
        // The first sync is treated as a structure change: the model is reset and every property
        // is applied.
        sync(c, Change::TableStructure, 0, 0, 0, 0);
    }
    QWidget* widget() const override { return view_; }
    // a, b, cc and d are read only for a cells change, as the 1-based top, left, height and width
    // of the changed block.
    void sync(Control& c, Change what, int a, int b, int cc, int d) override {
        const detail::TableState& t = *c.table;
        switch (what) {
            case Change::TableCells:
                model_->cellsChanged(a, b, cc, d);
                // The grid colour may change along with the cells. Every cell that uses the
                // default colour then changes, so the whole viewport is repainted.
                if (delegate_->gridColor != t.gridColor) {
                    delegate_->gridColor = t.gridColor;
                    view_->viewport()->update();
                }
                break;
            case Change::TableLabels:
                // std::max keeps the section range at 0 to 0 for a table with no columns or no
                // rows.
                emit model_->headerDataChanged(Qt::Horizontal, 0, std::max(0, t.numCols - 1));
                emit model_->headerDataChanged(Qt::Vertical, 0, std::max(0, t.numRows - 1));
                break;
            case Change::TableScroll:
                view_->verticalScrollBar()->setValue(t.vScroll);
                view_->horizontalScrollBar()->setValue(t.hScroll);
                break;
            case Change::TableActive:
                // The active cell is stored 1-based and is applied only when the table has at
                // least one row and one column.
                if (t.numRows && t.numCols)
                    view_->setCurrentIndex(model_->index(t.active.row - 1, t.active.column - 1));
                break;
            case Change::TableStructure:
                // A structure change resets the model, then falls through to the full property
                // pass that any other change kind gets without a reset.
                model_->reset();
                [[fallthrough]];
            default:
                syncCommon(c);
                delegate_->gridColor = t.gridColor;
                view_->verticalHeader()->setDefaultSectionSize(t.rowHeight);
                view_->verticalHeader()->setVisible(t.showRowLabels);
                view_->horizontalHeader()->setVisible(t.showColLabels);
                // colWidths must hold at least numCols entries.
                for (int col = 0; col < t.numCols; ++col) view_->setColumnWidth(col, t.colWidths[col]);
                // An indicator control gets no edit triggers. Otherwise a double click, the
                // platform's edit key or any typed key opens the cell editor.
                view_->setEditTriggers(c.mode == CTRL_INDICATOR ? QAbstractItemView::NoEditTriggers
                                                                : QAbstractItemView::DoubleClicked |
                                                                      QAbstractItemView::EditKeyPressed |
                                                                      QAbstractItemView::AnyKeyPressed);
                view_->viewport()->update();
        }
    }

private:
    QTableView* view_;
    TableModel* model_;
    GridDelegate* delegate_;
};

}  // namespace

// The view builds its table widget and caption under `parent`.
std::unique_ptr<ControlView> makeTableView(Panel& p, Control& c, QWidget* parent) {
    return std::make_unique<TableView>(p, c, parent);
}

}  // namespace ivale::ui::qt
