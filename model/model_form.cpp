// The owner of the model's active form. See model_form.h.
#include "model/model_form.h"

#include <string>

#include "model/grid_model.h"
#include "model/grid_panel.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "ratetable/rate_table.h"
#include "shared/model_state.h"
#include "shared/panels.h"
#include "shared/parameter_file_parts.h"
#include "shared/wavefit_state.h"

namespace ivale {

namespace {

// The form the last file read named, and the form before it was read.
bool formInFile = false;
int formBefore = GRID_FORM;

// The editor of the active form in view: the rate-table panel shown over the
// main panel's grid, or hidden.
void showActiveEditor() {
    if (panelHandleRates <= 0) return;
    if (i_ModelInterface == TABLE_FORM)
        ui::displayPanel(panelHandleRates);
    else
        ui::hidePanel(panelHandleRates);
}

// A read: the fit takes the form read (or kept), whatever the fit's line of
// the file said.
void takeModelFormOfFile() { wave_ModelInterface = i_ModelInterface; }

// The panels of a read: a file that named its form opens with that form's
// editor in view.
void showModelFormOfFile() {
    if (formInFile) showActiveEditor();
    showModelForm();
}

}  // namespace

void keepActiveEditorInView() {
    if (panelHandleRates <= 0 || i_ModelInterface != TABLE_FORM) return;
    int shown = 0;
    ui::getPanelAttribute(panelHandleRates, ui::ATTR_VISIBLE, shown);
    if (!shown) ui::displayPanel(panelHandleRates);
}

void bringActiveEditorToFront() {
    if (panelHandleRates <= 0 || i_ModelInterface != TABLE_FORM) return;
    // The main window is drawn first, so that the table's window is raised
    // over it, not under it.
    ui::processDrawEvents();
    ui::displayPanel(panelHandleRates);
    ui::setActivePanel(panelHandleRates);
}

void tellGridEditWhileTableRuns() {
    if (i_ModelInterface != TABLE_FORM) return;
    ui::messagePopup("!",
                     "The rate table is the model in use: this change to the 2D grid is kept in the grid but does "
                     "not run. Change the rate in the Rate Table window, or choose Model > 2D grid editor to make "
                     "the grid the model in use.");
    bringActiveEditorToFront();
}

void showModelForm() {
    wave_ModelInterface = i_ModelInterface;
    if (panelHandleFitData > 0) ui::setCtrlVal(panelHandleFitData, FITDATA_MODEL2D, i_ModelInterface);
}

void takeTableForm() {
    if (i_ModelInterface == GRID_FORM) GetKValues();
    i_ModelInterface = TABLE_FORM;
    wave_ModelInterface = TABLE_FORM;
}

void showTableEditor() {
    if (i_ModelInterface == GRID_FORM) {
        GetKValues();
        SetTableKValues();
        SetupKTabkeConc();
        SetTableStateNames();
        i_ModelInterface = TABLE_FORM;
    }
    showActiveEditor();
    showModelForm();
}

void showGridEditor() {
    if (i_ModelInterface == TABLE_FORM) {
        GetTableKValues();
        SetKValues();
        i_ModelInterface = GRID_FORM;
        SetupModel();
    }
    showActiveEditor();
    showModelForm();
}

void showEditorOf(int form) {
    if (form == TABLE_FORM)
        showTableEditor();
    else
        showGridEditor();
}

void modelFormLine(paramfile::LayoutBuilder& b) {
    // The reserved number is written and dropped; a line without the form
    // after it leaves the form as it was.
    paramfile::Line& line = b.values({paramfile::label(1), paramfile::I(i_ModelInterface)});
    line.preset = [] {
        formBefore = i_ModelInterface;
        i_ModelInterface = -1;
    };
    line.afterScan = [] {
        formInFile = i_ModelInterface == TABLE_FORM || i_ModelInterface == GRID_FORM;
        if (!formInFile) i_ModelInterface = formBefore;
        return std::string();
    };
}

paramfile::Value fittedFormInParameterFile() { return paramfile::I(wave_ModelInterface); }

void startModel() {
    startGridDependence();
    startTable();
}

// The form's steps around a read, placed by the list beside the reader
// (shared/parameter_file_parts.cpp).
PARAMETER_FILE_STEP(takeModelFormOfFile);
PARAMETER_FILE_STEP(showModelFormOfFile);

}  // namespace ivale
