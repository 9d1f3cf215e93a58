// Simulation and stimulus settings: moving them between the main, stimulus
// and noise/filter panels and their globals.
#pragma once

namespace ivale {

// Panels to globals (main panel, noise/filter cut-off, main panel, stimulus
// panel, multi-sweep table). A sample interval of 0 or less and a record
// length below 1 are refused with a message and the box shows the value in
// force again (the start value 0.01 ms or 10240 samples when the value in
// force is itself out of range); a length above the capacity becomes 2000000
// with a message.
void GetModValues();
// Globals to panels, with the derived displays.
void SetModValues();

// Checks a typed sample interval (ms) and record length (samples); on a
// refusal shows the message and returns false, leaving the globals alone.
bool acceptSampleInterval(float interval);
// Returns the length to use: length itself, 2000000 above the capacity (with
// a message), or the current ul_length for a length below 1 (with a message).
int acceptRecordLength(int length);

// Multiple-subunit switch: MULTIPLESUBUNITS from the switch, then SetupModel.
int FxnMultipleSubunits(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);

}  // namespace ivale
