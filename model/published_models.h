// The library of published models: parameter files kept beside the program,
// named by the list entry's code of the published-model panel (whose
// commands are in core/published_model_panel.h).
#pragma once

#include <span>
#include <string>

namespace ivale {

// One list entry: its code (the value the list carries) and the model's
// parameter file, a plain file name in the program folder ("" when the entry
// has no file).
struct PublishedModel {
    int code;
    const char* file;
};

// Every entry of the list, in code order.
std::span<const PublishedModel> publishedModels();

// The entry with this code, or nullptr when no entry has it.
const PublishedModel* findPublishedModel(int code);

}  // namespace ivale
