// The rate table in the Qt front end (offscreen): a click on a dependence
// indicator opens the dependence panel for its rate, and the cells show the
// colour of their rates.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>
#include <QtTest/QTest>

#include "shared/shared_state.h"
#include "core/startup.h"
#include "kemodel_uir.h"
#include "model_uir.h"
#include "platform/ui/qt/ui_qt.h"
#include "platform/ui/ui.h"
#include "ratetable/rate_table.h"
#include "shared/ratetable_state.h"
#include "tests/qt_program.h"

namespace ivale {
namespace {

// Each processEvents call handles only the events pending at that moment, so five passes let the
// events posted while handling earlier ones (showing, layout, painting, queued callbacks) run
// before a widget is inspected.
void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

TEST(RateTableQt, IndicatorClickOpensTheDependencePanelAndCellsAreColoured) {
    ASSERT_TRUE(ivale::testing::startPanelsUnderQt());
    // 0 makes the table form the active model, which the dependence callback needs in order to
    // open its panel.
    i_ModelInterface = 0;
    // Pair 12 -> 3 gets a nonzero rate and a drug 2 flag; SetTableKValues writes it into its cell
    // and SetupKTabkeConc sets the cell colours and the indicators from the table.
    Tk[12][3] = 250.0f;
    Tkc2[12][3] = 1;
    SetTableKValues();
    SetupKTabkeConc();
    ui::displayPanel(panelHandle);
    ui::displayPanel(panelHandleRates);
    settle();

    auto* nonzero = qobject_cast<QLineEdit*>(ui::qtControlWidget(panelHandleRates, RATES_K1203));
    auto* zero = qobject_cast<QLineEdit*>(ui::qtControlWidget(panelHandleRates, RATES_K0312));
    ASSERT_NE(nonzero, nullptr);
    ASSERT_NE(zero, nullptr);
    // A nonzero rate gives a red cell base; the zero rate 3 -> 12 stays grey.
    EXPECT_EQ(nonzero->palette().color(QPalette::Base), QColor(0xFF, 0, 0));
    EXPECT_EQ(zero->palette().color(QPalette::Base), QColor(0xC0, 0xC0, 0xC0));

    QWidget* led = ui::qtControlWidget(panelHandleRates, RATES_DEP1203);
    ASSERT_NE(led, nullptr);
    ASSERT_TRUE(led->isVisible());
    // A real mouse click at the indicator's centre goes through Qt's event path instead of calling
    // the callback directly.
    QTest::mouseClick(led, Qt::LeftButton, Qt::NoModifier, led->rect().center());
    settle();
    // The current pair is stored as i * 100 + j: 12 * 100 + 3 = 1203.
    EXPECT_EQ(currenttransition, 1203);
    int visible = 0;
    ui::getPanelAttribute(panelHandleConc, ui::ATTR_VISIBLE, visible);
    EXPECT_EQ(visible, 1);
    int drug2 = 0;
    ui::getCtrlVal(panelHandleConc, CONC_DRUG2, drug2);
    EXPECT_EQ(drug2, 1);
}

}  // namespace
}  // namespace ivale
