// The help file and its topics: opening the help file at a context number,
// which every panel's help may do. The help file "Ivale.hlp" lies beside the
// program (`helpfilename`); a line "[N]" in it starts the topic of context N.
#pragma once

namespace ivale {

// Context numbers of the help file's topics.
enum HelpContext : int {
    HELP_CONTENTS = 0,                // the contents finder (the whole file)
    HELP_GETTING_STARTED = 1001,      // the hot-key topic
    HELP_PUBLISHED_MODELS = 1010,
    HELP_ADD_PUBLISHED_MODEL = 1020,
    HELP_RESPONSE_ANALYSIS = 13000,
    HELP_SINGLE_CHANNEL = 14000,
    HELP_VARIANCE = 18000,
    HELP_SPECTRUM = 18010,
    HELP_WAVEFORM_FITTING = 21000,
    HELP_STIMULUS = 22000,
    HELP_TECH_SUPPORT = 23020,
};

// Opens the help file `helpfilename` at a context (HELP_CONTENTS: at its
// contents) in the run time's help viewer. A missing file is reported by the
// viewer; nothing is returned.
void showHelpTopic(int context);

}  // namespace ivale
