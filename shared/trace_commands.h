// Commands that read data files into the trace: the readers of files/ asked
// through popups and the partial-read panel, their messages shown, and what
// they read put in place only when the file was read.
#pragma once

#include <string>

#include "fileio/read_result.h"
#include "files/abf_header.h"
#include "files/ascii_traces.h"
#include "files/datafile_read.h"
#include "files/trace_questions.h"
#include "files/trace_read.h"

namespace ivale {

// The questions of a trace read, answered by yes/no popups, the partial-read
// panel (every binary read goes through it while READANDPARSE is 1; one that
// asks sets READANDPARSE to 1) and the message panel during a long copy.
TraceQuestions panelTraceQuestions();

// The readers asked with panelTraceQuestions().
ReadResult readTextTrace(const std::string& path, int count, TraceRead& out);
ReadResult readBinaryTrace(const std::string& path, int episode, int count, TraceRead& out);
ReadResult readDataTrace(const std::string& path, int episode, int count, const char* textQuestion,
                         TraceRead& out);
ReadResult readWholeAbf(const std::string& path, int count, TraceRead& out);

// readTextTrace, its messages shown, and the trace put in place in values
// (room for count floats) with ul_length, adinterval (when the file gives
// one) and numepisodes. A refused file changes nothing. Returns 1 when at
// least 100 values were stored, else 0.
int floatasciiread(float* values, const char* path, int count);

// Reads episode `currentsection` of the file named by `datafilename` into
// values (room for count floats) with readBinaryTrace, shows its messages,
// and puts it in place with ul_length, adinterval and the file descriptors
// of datafile_state.h. A file that cannot be read leaves all of them as they
// were. True when the episode was read.
bool stfileread32(float* values, int count);

// Asks for a data file ("Read ASCII or Binary Data File") into path and reads
// episode currentsection of it with readDataTrace (a text file after the
// question "Import Single Column Ascii File of Floating Point Numbers in pA or
// pS ?"). A cancelled dialog or question is a cancelled read.
ReadResult chooseDataTrace(int count, std::string& path, TraceRead& out);

// chooseDataTrace, its messages shown, and the trace put in place in values
// (room for count floats) with datafilename and the descriptors. Returns 1
// when the file was read, 0 when the user cancelled or declined or the file
// was refused (the values, datafilename and the settings are then as they
// were).
int loaddatafile(float* values, int count);

// readWholeAbf of the file named by datafilename, its messages shown, and
// the trace put in place in values (room for count floats): the first
// sampled channel of every episode, end to end. Files tagged "KDW" are read
// by the KDW layout. Sets numepisodes, numchannels, adinterval, numsamples,
// iADrange, icuscale, ivpascale, the unit codes, i_readparse, ul_length and
// the trace flags. A file that cannot be read or is refused (with a message)
// leaves the trace and every global as they were.
void stfileRsRmCorrect(float* values, int count);

}  // namespace ivale
