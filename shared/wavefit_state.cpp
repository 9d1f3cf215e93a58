// The waveform fit's slots and settings with their start values.
#include "shared/wavefit_state.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace ivale {

// Each slot recording holds 1000001 floats, about 4 MB. The stimulus block (7 rows) and the fit
// array (5 rows) are 7 and 5 times that per slot. As zero-initialised statics, their pages cost
// memory only once they are written.
float fp_output_fit[NUM_SLOTS + 1][SLOT_SAMPLES];
float fp_conc_fit[NUM_SLOTS + 1][NUM_STIM_PROFILES][SLOT_SAMPLES];
float fp_fitstim[NUM_STIM_PROFILES][MAXDATAPTS];
float fp_fitarray[NUM_SLOTS + 1][FIT_ARRAY_ROWS][SLOT_SAMPLES];
int FITDATATRACE[NUM_SLOTS + 1];
int i_numcurves_to_fit[NUM_SLOTS + 1];
int FitDataLength[NUM_SLOTS + 1];
int FitStimLength[NUM_SLOTS + 1];
int i_wavefitnumplotpts[NUM_SLOTS + 1];
int i_wavefitalignarray[NUM_SLOTS + 1];

float f_wavefitbaselinepos[NUM_SLOTS + 1];
int i_wavefitnumbaselinepts[NUM_SLOTS + 1];
float f_wavefitalignpos[NUM_SLOTS + 1];
float f_wavefitstartpos[NUM_SLOTS + 1];
int i_wavefitnumfitpts[NUM_SLOTS + 1];
float f_wavefitconcbaselinepos[NUM_SLOTS + 1];
float f_wavefitconcalignpos[NUM_SLOTS + 1];
int i_wavefitnumalignpts[NUM_SLOTS + 1];

int i_totnumfitcurves;
int i_numcurves;
float fitdataadinterval;
float fitstimadinterval;
int i_fitwavedisplaylength;
int i_showcurve;
int numfittraces;

int wave_numiterations;
int wave_numrestarts;
float f_wave_stepsize;
float f_stepsize;
int wave_parse;
int wave_numdualfitpts;
int wave_numpeaksearchpts;
int wave_numpeakavepts;
int WAVEFORMALIGN;
int WAVEALIGNCHOICE;
int i_alignrange;
int AUTOFILTER_ONOFF;
float f_autofilter;
int WAVEFORM_NORMALIZED;
float f_wavenormscale = 1.0f;
int AUTOGENFITLIMS;
float FitLimXFold;
int PRINTLOG;
char fitlogfilename[260];

int FITRATE;
int FITSTIM;
int inumrestart;
std::FILE* logdatafile = nullptr;
char textboxstring[TEXTBOX_STRING_SIZE];

int packvertices[101];
int colorvertices[100];
float vectorfraction;

float wave_expand;
int CURSORPOSITION;

double MinAmp1, MaxAmp1, MinTau1, MaxTau1, MinAmp2, MaxAmp2, MinTau2, MaxTau2;
double MinTauRise, MaxTauRise;
double stim_hiloparameter[100][2];

// Loops from entry 0, so the unused entry also gets start values. The slot buffers, their written
// flags and wave_ModelInterface are not touched here.
void resetWaveFitSettings() {
    for (int n = 0; n <= NUM_SLOTS; ++n) {
        FITDATATRACE[n] = 0;
        i_numcurves_to_fit[n] = 0;
        FitDataLength[n] = 0;
        FitStimLength[n] = 0;
        i_wavefitnumplotpts[n] = 500;
        i_wavefitalignarray[n] = 0;
        f_wavefitbaselinepos[n] = 2.5f;
        i_wavefitnumbaselinepts[n] = 30;
        f_wavefitalignpos[n] = 4.5f;
        f_wavefitstartpos[n] = 5.0f;
        i_wavefitnumfitpts[n] = 500;
        f_wavefitconcbaselinepos[n] = 2.5f;
        f_wavefitconcalignpos[n] = 4.5f;
        i_wavefitnumalignpts[n] = 40;
    }
    i_totnumfitcurves = 0;
    i_numcurves = 0;
    fitdataadinterval = 0.0f;
    fitstimadinterval = 0.0f;
    // The display length starts at the full slot capacity of 1000001 samples.
    i_fitwavedisplaylength = SLOT_SAMPLES;
    i_showcurve = 1;
    numfittraces = 1;

    wave_numiterations = 10;
    wave_numrestarts = 1;
    f_wave_stepsize = 0.5f;
    f_stepsize = 0.05f;
    wave_parse = 2;
    wave_numdualfitpts = 0;
    wave_numpeaksearchpts = 100;
    wave_numpeakavepts = 3;
    WAVEFORMALIGN = 1;
    WAVEALIGNCHOICE = 0;
    i_alignrange = 2;
    AUTOFILTER_ONOFF = 0;
    f_autofilter = 10.0f;
    WAVEFORM_NORMALIZED = 0;
    f_wavenormscale = 1.0f;
    AUTOGENFITLIMS = 0;
    FitLimXFold = 10.0f;
    PRINTLOG = 0;
    fitlogfilename[0] = '\0';

    FITRATE = 1;
    FITSTIM = 0;
    inumrestart = 2;
    textboxstring[0] = '\0';
    // The counts match the array sizes declared above (101 and 100), so every row of the parameter
    // list is cleared.
    std::fill_n(packvertices, 101, 0);
    std::fill_n(colorvertices, 100, 0);
    vectorfraction = 1.0f;

    wave_expand = 1.0f;
    CURSORPOSITION = 0;

    MinAmp1 = 1e-6;
    MaxAmp1 = 2.0;
    MinTau1 = 0.05;
    MaxTau1 = 1000.0;
    MinAmp2 = 1e-6;
    MaxAmp2 = 2.0;
    MinTau2 = 0.05;
    MaxTau2 = 1000.0;
    MinTauRise = 0.05;
    MaxTauRise = 900.0;
    // Clears both the low and high limit of all 100 pairs.
    for (auto& pair : stim_hiloparameter) pair[0] = pair[1] = 0.0;
}

// The start values hold from program start.
[[maybe_unused]] static const bool waveFitSettingsSet = (resetWaveFitSettings(), true);

// As statics these start false, so a slot that was never marked written is skipped by zeroSlotData
// and zeroSlotStim.
bool slotDataWritten[NUM_SLOTS + 1];
bool slotStimWritten[NUM_SLOTS + 1];

namespace {

// Sets `count` floats to zero. The whole pages inside the range are handed
// back to the system, which gives them back zero-filled when next touched:
// emptying a slot is then quick and returns its memory.
void zeroFloats(float* first, std::size_t count) {
    auto* begin = reinterpret_cast<unsigned char*>(first);
    unsigned char* end = begin + count * sizeof(float);
    // With 4096-byte pages, begin at 0x1010 and 3000 floats (12000 bytes) give end 0x3EF0. The
    // start rounds up to 0x2000 and the end down to 0x3000. madvise releases that one page, and
    // memset clears 0x1010..0x2000 and 0x3000..0x3EF0.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    auto* pagesBegin = reinterpret_cast<unsigned char*>((reinterpret_cast<std::uintptr_t>(begin) + page - 1) / page * page);
    auto* pagesEnd = reinterpret_cast<unsigned char*>(reinterpret_cast<std::uintptr_t>(end) / page * page);
    // When the range holds no whole page, or madvise fails, the entire range is cleared by memset,
    // so the result is all zeros either way.
    if (pagesEnd <= pagesBegin || madvise(pagesBegin, static_cast<std::size_t>(pagesEnd - pagesBegin), MADV_DONTNEED) != 0) {
        std::memset(begin, 0, static_cast<std::size_t>(end - begin));
        return;
    }
    std::memset(begin, 0, static_cast<std::size_t>(pagesBegin - begin));
    std::memset(pagesEnd, 0, static_cast<std::size_t>(end - pagesEnd));
}

}  // namespace

// n indexes the arrays without a check and must lie in 0..NUM_SLOTS. The flag is cleared only
// after the samples are zero.
void zeroSlotData(int n) {
    if (!slotDataWritten[n]) return;
    zeroFloats(fp_output_fit[n], SLOT_SAMPLES);
    slotDataWritten[n] = false;
}

void zeroSlotStim(int n) {
    if (!slotStimWritten[n]) return;
    // A slot's 7 stimulus rows are adjacent in the array, so one call from row 0 covers
    // NUM_STIM_PROFILES × SLOT_SAMPLES floats.
    zeroFloats(&fp_conc_fit[n][0][0], static_cast<std::size_t>(NUM_STIM_PROFILES) * SLOT_SAMPLES);
    slotStimWritten[n] = false;
}

int slotsInFit() {
    int count = 0;
    // Entry 0 is never counted. For example, toggles set on slots 2 and 5 give 2.
    for (int n = 1; n <= NUM_SLOTS; ++n) count += i_numcurves_to_fit[n] != 0;
    return count;
}

long long pointsInFit() {
    long long total = 0;
    for (int n = 1; n <= NUM_SLOTS; ++n)
        if (i_numcurves_to_fit[n]) total += i_wavefitnumplotpts[n];
    return total;
}

}  // namespace ivale
