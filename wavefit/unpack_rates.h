// Turning one simplex vertex of the rate fit into the model: the trial
// rates, then the rate constraints and the loop constraints.
#pragma once

namespace ivale {

// Writes column v of vertex into the rates of the form in use
// (i_ModelInterface: 1 grid, through k; 0 the rate table Tk), each trial
// value as its absolute value, then applies the active rate constraints and
// balances the active loops. A faulty loop shows its "! Error" popup and
// changes nothing.
void wave_unpack_Kvalues(int v);

}  // namespace ivale
