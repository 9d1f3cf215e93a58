// The help file's topics, the summary popup of each work panel and the help
// menu.
#include "core/help_topics.h"

#include <string>

#include "shared/interface_state.h"
#include "platform/ui/ui.h"

namespace ivale {

namespace {

// The closing line of every summary popup; the analysis, fitting and
// single-channel popups have one blank more after "question.".
constexpr const char* kOffer =
    "ON LINE HELP AVAILABLE by clicking right mouse button on item in question.\n\n"
    "View System Help Now? ";
// Chosen per entry of kSummaries through its offer field rather than built from kOffer at run
// time.
constexpr const char* kOfferWide =
    "ON LINE HELP AVAILABLE by clicking right mouse button on item in question. \n\n"
    "View System Help Now? ";

// One entry per summary popup. The popup's text is lines followed directly by offer, and title
// heads the popup.
struct PanelSummary {
    const char* title;    // names the panel it helps with
    const char* lines;    // heading and description lines, joined
    // Either kOffer or kOfferWide. Every lines string ends in a blank line, so the offer question
    // stands apart from the description.
    const char* offer;
    // A help topic code handed to showHelpTopic when the popup's question is confirmed.
    int context;          // opened on yes
};

// Each value is the index of its entry in kSummaries, so the two must stay in the same order. A
// new panel needs an enumerator and an entry at the same position.
enum Summary : int {
    SUMMARY_MAIN,
    SUMMARY_VARIANCE,
    SUMMARY_SPECTRUM,
    SUMMARY_STIMULUS,
    SUMMARY_ANALYSIS,
    SUMMARY_FITTING,
    SUMMARY_SINGLE_CHANNEL,
};

// Seven entries in the order of Summary. For example, SUMMARY_ANALYSIS is 4 and selects the fifth
// entry, titled "? Analysis Panel Help", which uses kOfferWide and HELP_RESPONSE_ANALYSIS.
const PanelSummary kSummaries[] = {
    {"? Main Panel Help",
     "2D GRID MODEL\n"
     "   Responses of the model to the stimulus are generated with the Run button\n"
     "   States are switched on or off with the switch beside each state\n"
     "   The occupancies of the monitored states are summed into the output\n"
     "   Each state has its own conductance (pS), set on the conductance panel\n"
     "   The 'Dependence' switch of a rate makes it depend on drug concentrations or voltage\n"
     "\n"
     "CONVENTIONS:\n"
     "   Channel pores obey Ohm's law and current reverses sign at the indicated potential.\n"
     "   Inward current (cations moving from out- to inside the membrane) is negative\n"
     "   k+ describes rate constant for transition from lower to higher state number\n"
     "   state in 1/s or M/s (depending on stimulus units)\n\n",
     kOffer, HELP_CONTENTS},
    {"? Variance Panel Help",
     "VARIANCE\n"
     "   Data are divided into fractions and the mean and variance of each fraction are computed\n"
     "   The variance is plotted against the mean current or P(open) and fitted\n"
     "   Current-variance or P(open)-variance plots can also be simulated\n"
     "   with 3 channels with different P(open)and conductances; the fitted relation is\n"
     "   variance=current*unitary current - current*current/number of channels+baseline variance.\n\n",
     kOffer, HELP_VARIANCE},
    {"? Spectrum Panel Help",
     "SPECTRAL ANALYSIS\n"
     "   The trace is divided into fractions of a given number of points\n"
     "   The spectrum of the red region (analysis) is averaged over the fractions\n"
     "   and the spectrum of the blue region (baseline) is subtracted; it is fitted with\n"
     "   a Lorentzian Function, Spectral Density = Spectral Density (0)/(1 + (f / fc)2) \n\n",
     kOffer, HELP_SPECTRUM},
    {"? Stimulus Panel Help",
     "STIMULUS\n"
     "   Stimulus waveforms are built with the buttons of this panel or loaded from stimulus files\n"
     "   The mode switch selects how the stimulus of a run is made\n"
     "   The mode switch selects how the stimulus of a run is made\n"
     "   Seven profiles: the voltage (V) and the concentrations of drugs 1 to 6 (M)\n"
     "   Single column ASCII files corresponding to the current profile can be imported or exported (units in V or M)\n"
     "   If mode not set to autostimulus, some waveform must be loaded or created to run model\n\n",
     kOffer, HELP_STIMULUS},
    {"? Analysis Panel Help",
     "MACROSCOPIC ANALYSIS\n"
     "   Responses are measured for amplitude, 10-90% rise time, integral and half-width\n"
     "   Decay and rise time constants come from fits of one or two exponentials\n"
     "   The analysis windows (ms) are set in the boxes under the graph or with the cursors\n"
     "   Results are listed in the results table at the bottom of the panel\n"
     "   The results can be saved to a text file\n\n",
     kOfferWide, HELP_RESPONSE_ANALYSIS},
    {"? Waveform Fitting Help",
     "WAVEFORM FITTING\n"
     "   The rate constants of the model are fitted to recorded waveforms by a simplex search\n"
     "   The search minimises the sum of squares between simulated and recorded waveforms\n"
     "   Rate constants can be fixed or held between limits on the fit-limits panel\n"
     "   Rate constants can be tied to each other by algebraic constraints\n"
     "   Each waveform is fitted with its own stimulus profile\n"
     "   Windows: baseline before the response, fit window over the whole response,\n"
     "   Sim. align where the simulated response lines up with the recording\n"
     "   Status 1 only for a confirmed minimum; otherwise 2 in red, the reason in the text box\n\n",
     kOfferWide, HELP_WAVEFORM_FITTING},
    {"? Single Channel Panel Help",
     "SINGLE CHANNEL EVENT DURATION HISTOGRAM FITTING\n"
     "   Open and closed time histograms are built from simulated or imported dwell times\n"
     "   Exponential components are fitted by maximum likelihood, independent of the bin width\n"
     "   Histograms are shown as probability density (PDF) or as frequency\n"
     "   Axes are linear or log-square-root\n"
     "   QUB DWT files can be imported\n\n",
     kOfferWide, HELP_SINGLE_CHANNEL},
};

// Shows a panel's summary on commit and on a right click; yes opens its topic.
int panelSummary(int event, Summary which) {
    // Only a commit or a right click shows the summary, so both a click and the help gesture bring
    // it up. Every other event is ignored.
    if (event != ui::EVENT_COMMIT && event != ui::EVENT_RIGHT_CLICK) return 0;
    // The array is indexed without a bounds check: which must be one of the Summary values.
    const PanelSummary& s = kSummaries[which];
    std::string text = s.lines;
    text += s.offer;
    // Only an answer of 1 opens the topic; any other answer just closes the popup. The callback
    // returns 0 in every case.
    if (ui::confirmPopup(s.title, text) == 1) showHelpTopic(s.context);
    return 0;
}

}  // namespace

// Defines a control callback with the six-argument signature of the file's other callbacks. It
// passes on only the event and its fixed summary, then applies UI_CALLBACK to the new function.
#define IVALE_SUMMARY_CALLBACK(name, which)                  \
    int name(int, int, int event, void*, int, int) {         \
        return panelSummary(event, which);                   \
    }                                                        \
    UI_CALLBACK(name)

// Each line pairs a callback name with its panel's entry. For example, FitHelp passes
// SUMMARY_FITTING, which is 5, and so shows the waveform fitting popup.
IVALE_SUMMARY_CALLBACK(HelpMainScreen, SUMMARY_MAIN);
IVALE_SUMMARY_CALLBACK(VarHelp, SUMMARY_VARIANCE);
IVALE_SUMMARY_CALLBACK(SpecHelp, SUMMARY_SPECTRUM);
IVALE_SUMMARY_CALLBACK(StimHelp, SUMMARY_STIMULUS);
IVALE_SUMMARY_CALLBACK(AnalysisHelp, SUMMARY_ANALYSIS);
IVALE_SUMMARY_CALLBACK(FitHelp, SUMMARY_FITTING);
IVALE_SUMMARY_CALLBACK(HelpSCAnalysis, SUMMARY_SINGLE_CHANNEL);

#undef IVALE_SUMMARY_CALLBACK

// The Help menu items open a topic directly, without a summary popup or a question; this one opens
// the getting-started topic.
void FxnHotKey(int, int, void*, int) { showHelpTopic(HELP_GETTING_STARTED); }
UI_MENU_CALLBACK(FxnHotKey);

// Opens the help file's contents topic.
void FxnHelp(int, int, void*, int) { showHelpTopic(HELP_CONTENTS); }
UI_MENU_CALLBACK(FxnHelp);

// Opens the technical support topic.
void FxnTechSupport2(int, int, void*, int) { showHelpTopic(HELP_TECH_SUPPORT); }
UI_MENU_CALLBACK(FxnTechSupport2);

}  // namespace ivale
