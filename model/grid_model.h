// The 2D grid model on the main panel: moving its 62 rates and 20 state names
// between the panel and the globals, and the state switches.
#pragma once

#include <string>

namespace ivale {

// Panel to globals: the 31 forward rate boxes into K1on .. K31on, the 31
// backward boxes into K1off .. K31off, the 20 name boxes into State1Label ..
// State20Label (names cut to 19 characters). Hidden and dimmed boxes too.
void GetKValues();
// Globals to panel, the exact inverse of GetKValues.
void SetKValues();

// Sets the switch of state s (1..20) and its copy iSonoff[s] together.
void setStateSwitch(int s, int on);

// Copies text into a fixed zero-terminated field of `size` bytes, cut to
// size - 1 characters.
void copyToField(char* field, int size, const std::string& text);

// FxnState1 .. FxnState20: callbacks of the 20 state name boxes; they do
// nothing for any event. Registered under those names from a loop.
int FxnState(int panel, int control, int event, void* callbackData, int eventData1,
             int eventData2);

}  // namespace ivale
