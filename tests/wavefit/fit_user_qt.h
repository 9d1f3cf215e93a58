// A user of the waveform-fitting panel under the Qt front end (offscreen):
// the events let through after each step, a click on a control, and the
// answers to a fit's questions.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include "platform/ui/qt/ui_qt.h"

namespace ivale::testing {

inline void settle(int rounds = 10) {
    for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

inline void click(int panel, int control) {
    QWidget* w = ui::qtControlWidget(panel, control);
    ASSERT_NE(w, nullptr) << control;
    QTest::mouseClick(w, Qt::LeftButton);
    settle();
}

// Answers the fit's questions, while it lives, as a user who fits the
// recordings as they are and declines the log, the save and the export.
struct FitAnswers {
    QTimer timer;
    FitAnswers() {
        QObject::connect(&timer, &QTimer::timeout, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            if (QAbstractButton* no = box->button(QMessageBox::No))
                no->click();
            else
                box->accept();
        });
        timer.start(10);
    }
};

}  // namespace ivale::testing
