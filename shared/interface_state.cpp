/*
 * Storage for the trace flags, panel codes, path buffers and cursor readings, and the bounded copy
 * into a fixed buffer.
 */
#include "shared/interface_state.h"

#include <cstring>

namespace ivale {

int DATATYPE = 0;
char SIMULATED = 0;
int PARSE = 0;
int ABOUT = 0;

char currentpanel[PANEL_CODE_SIZE];
char lastpanel[PANEL_CODE_SIZE];

char cfgfilename[PATH_BUFFER_SIZE];
char exportfilename[PATH_BUFFER_SIZE];
char pathName[PATH_BUFFER_SIZE];
char helpfilename[PATH_BUFFER_SIZE];

double cursor_data_x1 = 0.0, cursor_data_y1 = 0.0;
double cursor_data_x2 = 0.0, cursor_data_y2 = 0.0;

bool copyToBuffer(char* buffer, int size, const std::string& text) {
    // The closing zero needs a byte of its own, so with PATH_BUFFER_SIZE 260 a 259-character text
    // fits and a 260-character one is refused.
    if (size <= 0 || text.size() >= static_cast<std::size_t>(size)) return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace ivale
