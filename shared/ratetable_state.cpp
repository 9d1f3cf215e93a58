/*
 * Defines the rate-table globals: the Tk… arrays, all null here, and twenty state-label buffers
 * that start as the state's number in text. Two index tables let code reach these by number from
 * 1, with index 0 null. TkiSonoff is registered with KEPT_WITH_MODEL.
 */
#include "shared/ratetable_state.h"
#include "shared/model_image.h"

namespace ivale {

float** Tk = nullptr;
int** Tkc1 = nullptr;
int** Tkc2 = nullptr;
int** Tkc3 = nullptr;
int** Tkc4 = nullptr;
int** Tkc5 = nullptr;
int** Tkc6 = nullptr;
int** Tkvi = nullptr;
float** Tkv1 = nullptr;
float** Tkv2 = nullptr;
// The table holds the pointers' addresses, not their values, so it still sees Tkc1 to Tkc6 after
// they are reassigned.
int*** const Tkc[7] = {nullptr, &Tkc1, &Tkc2, &Tkc3, &Tkc4, &Tkc5, &Tkc6};

char TState1Label[STATE_LABEL_SIZE] = "1";
char TState2Label[STATE_LABEL_SIZE] = "2";
char TState3Label[STATE_LABEL_SIZE] = "3";
char TState4Label[STATE_LABEL_SIZE] = "4";
char TState5Label[STATE_LABEL_SIZE] = "5";
char TState6Label[STATE_LABEL_SIZE] = "6";
char TState7Label[STATE_LABEL_SIZE] = "7";
char TState8Label[STATE_LABEL_SIZE] = "8";
char TState9Label[STATE_LABEL_SIZE] = "9";
char TState10Label[STATE_LABEL_SIZE] = "10";
char TState11Label[STATE_LABEL_SIZE] = "11";
char TState12Label[STATE_LABEL_SIZE] = "12";
char TState13Label[STATE_LABEL_SIZE] = "13";
char TState14Label[STATE_LABEL_SIZE] = "14";
char TState15Label[STATE_LABEL_SIZE] = "15";
char TState16Label[STATE_LABEL_SIZE] = "16";
char TState17Label[STATE_LABEL_SIZE] = "17";
char TState18Label[STATE_LABEL_SIZE] = "18";
char TState19Label[STATE_LABEL_SIZE] = "19";
char TState20Label[STATE_LABEL_SIZE] = "20";
// Index n is the buffer of state n, from 1 to 20, each STATE_LABEL_SIZE characters.
char* const tableStateLabel[21] = {
    nullptr, TState1Label, TState2Label, TState3Label, TState4Label, TState5Label, TState6Label, TState7Label,
    TState8Label, TState9Label, TState10Label, TState11Label, TState12Label, TState13Label, TState14Label,
    TState15Label, TState16Label, TState17Label, TState18Label, TState19Label, TState20Label,
};

int TkiSonoff[21];
// The states the table reaches follow the table (see iSonoff).
KEPT_WITH_MODEL(TkiSonoff);

}  // namespace ivale
