// The data file held: its name (`datafilename`) and its count of episodes
// (`numepisodes`). These functions are their only writers, and each shows
// what it changed in every box that names the data file or counts its
// episodes, so no panel goes on showing a file the program no longer holds.
#pragma once

#include <string>

#include "files/state_image.h"
#include "shared/file_command.h"

namespace ivale {

// Makes `path` the data file, of one episode until its read counts more
// (takeEpisodeCount), and shows it. False, with nothing changed, when the
// path does not fit the name buffer.
bool takeDataFile(const std::string& path);
// The data file holds `count` episodes (at least 1); shown in the episode
// boxes.
void takeEpisodeCount(int count);
// The same two without showing them: a command's commit, which shows them
// with the rest (showDataFile).
bool placeDataFile(const std::string& path) noexcept;
void placeEpisodeCount(int count) noexcept;
// The data file's name and its episodes in every box that shows them.
void showDataFile();
// The data file's name and its episodes, added to an image of what a
// command may change (a run it takes into its result names the parameter
// file as its data file).
void addDataFileTo(StateImage& image);

}  // namespace ivale
