// Copying the model between its two forms (the 2D grid and the rate table)
// and clearing it. Menu commands of the main window's Model menu; each acts
// when chosen and ignores its arguments.
#pragma once

namespace ivale {

// Grid form into the table form's globals: the rates of the grid links
// between switched-on states, all dependence, the state names. No panel is
// touched.
void copyGridModelToTable();
// Grid form into the table form: rates of the grid links between switched-on
// states, all dependence, the state names. No question asked.
void FxnGetGraphModel(int menuBar, int menuItem, void* callbackData, int panel);
// Table form into the grid form, which becomes the active one: the rates of
// the 31 links, all dependence, the state names; a state is switched on when
// a non-zero link rate enters or leaves it. Warns once, naming them, when
// non-zero table rates (positive or negative) have no place in the grid.
void FxnSetGraphModel(int menuBar, int menuItem, void* callbackData, int panel);
// After a "?" confirm: both forms or the grid form cleared (with the
// conductances the forms share), or the table form's rates, dependence and
// state names (the conductances stay). "No" changes nothing.
void FxnClearModel(int menuBar, int menuItem, void* callbackData, int panel);
void FxnClear2DModel(int menuBar, int menuItem, void* callbackData, int panel);
void FxnClearTModel(int menuBar, int menuItem, void* callbackData, int panel);

}  // namespace ivale
