// The active form of the kinetic model, and its one owner. The model exists
// in two forms, the 2D grid (model/grid_model.h) and the rate table
// (ratetable/rate_table.h); i_ModelInterface names the one that the engine,
// the dependence panel, the loop constraints and the waveform fit use, and
// the editor in view is that form's. The functions below, with the writers of
// grid_model.h and rate_table.h, are the only writers of the model
// (scripts/owners, owner MODEL). Each that changes the form ends by showing
// it wherever it is shown (showModelForm): the editor in view, the waveform
// fit's 2D/3D switch and the form the fit uses (wave_ModelInterface), so a
// run, a fit and the panels always take the same form.
#pragma once

#include "files/parameter_layout.h"

namespace ivale {

constexpr int TABLE_FORM = 0;
constexpr int GRID_FORM = 1;

// The rate table becomes the active form with its editor in view. When the
// grid was active, the grid panel is read into the grid form first and the
// table's panel shows the table (its rates, dependence indicators and names).
void showTableEditor();
// The rate table becomes the active form, the grid panel read into the grid
// form first when the grid was active; nothing is shown (showTableEditor
// shows it afterwards).
void takeTableForm();
// The grid becomes the active form with its editor in view (the rate-table
// panel hidden). When the table was active, its cells are read into the table
// first and the grid panel shows the grid form.
void showGridEditor();
// The editor of `form` (TABLE_FORM or GRID_FORM), as one of the two above.
void showEditorOf(int form);
// The rate-table panel shown again when the table is the active form and its
// window was closed (closing it leaves the table active). A run calls it, so
// the model that runs is the one on screen.
void keepActiveEditorInView();
// The rate table's window brought in front of the main window and made the
// active one when the table is the active form (nothing for the grid, whose
// editor is the main window). Start-up calls it once the main window is
// shown, whichever way the parameter file came (command line, start-up
// dialog), so the form that runs is the one in front.
void bringActiveEditorToFront();
// A change made to the grid (a rate, a state switch, a rate's dependence)
// while the rate table is the active form: the grid keeps it, but it does
// not run. Says so at once, and brings the
// table's window to the front.
void tellGridEditWhileTableRuns();
// The active form on the waveform-fitting panel's 2D/3D switch, and as the
// form the fit uses.
void showModelForm();

// ---- the form in the parameter file

// The line of the form that ran, in the first reserved line of "[extra
// storage space]": the reserved number 1, then the form (1 grid, 0 table).
// A file without the form (a line of the reserved number alone, as files
// written before it held) leaves the active form as it is; a file with it
// opens in that form, its editor in view.
void modelFormLine(paramfile::LayoutBuilder& b);
// The value of the waveform fit's 2D/3D switch in its settings line: the
// active form is written; what a file holds there is read and dropped (the
// form of the file is its form line).
paramfile::Value fittedFormInParameterFile();

// ---- start-up

// The model's matrices allocated (once per process) and zeroed.
void startModel();

}  // namespace ivale
