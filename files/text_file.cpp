/*
 * Closes an export's text file and reports whether it was saved; a failed commit shows a "! File
 * error" popup naming the path and the reason.
 */
#include "files/text_file.h"

#include "platform/ui/ui.h"

namespace ivale {

bool TextFile::close() {
    // A file that never opened returns false without a popup.
    if (!file_.isOpen()) return false;
    if (file_.commit()) return true;
    ui::messagePopup("! File error", "Could not write " + file_.path() + " completely (" + file_.error() +
                                         "); any file of that name is unchanged.");
    return false;
}

}  // namespace ivale
