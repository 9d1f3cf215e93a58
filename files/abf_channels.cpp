// The A/D channels of an ABF recording (see abf_channels.h).
#include "files/abf_channels.h"

#include <algorithm>

#include "files/abf_layout.h"

namespace ivale {

namespace {

// "A/D channel 5", "A/D channels 5 and 7", "A/D channels 1, 2 and 3".
std::string channelList(const std::vector<int>& channels) {
    // A single entry takes the singular.
    std::string text = channels.size() == 1 ? "A/D channel " : "A/D channels ";
    for (std::size_t i = 0; i < channels.size(); ++i) {
        // For {1, 2, 3}: i=1 adds ", " and i=2 adds " and ", giving "A/D channels 1, 2 and 3".
        if (i > 0) text += i + 1 == channels.size() ? " and " : ", ";
        text += std::to_string(channels[i]);
    }
    return text;
}

}  // namespace

std::vector<int> abfSampledChannels(const unsigned char* header) {
    int n = abf::getI16(header, abf::ADC_NUM_CHANNELS);
    // A count of 0 in the header counts as one channel.
    if (n == 0) n = 1;
    std::vector<int> channels;
    // A count outside the range yields an empty list, and abfChannelCheck then lets it pass.
    if (n < 0 || n > int(abf::MAX_CHANNELS)) return channels;
    // Each sequence entry is a 2-byte value following the one before it.
    for (int k = 0; k < n; ++k) channels.push_back(abf::getI16(header, abf::ADC_SAMPLING_SEQ + 2 * std::size_t(k)));
    return channels;
}

ReadResult abfChannelCheck(const std::string& path, const std::vector<int>& channels) {
    if (channels.empty()) return ReadResult();
    std::string fault;
    // Channels are checked in sequence order, so the first channel that repeats is the one named,
    // and the loop stops once a fault is set.
    for (std::size_t k = 0; k < channels.size() && fault.empty(); ++k)
        if (std::count(channels.begin(), channels.end(), channels[k]) > 1)
            fault = "its sampling sequence lists A/D channel " + std::to_string(channels[k]) + " more than once";
    // A channel list that has no duplicates must still include the trace channel.
    if (fault.empty() && std::find(channels.begin(), channels.end(), ABF_TRACE_CHANNEL) == channels.end())
        fault = "the program reads A/D channel " + std::to_string(ABF_TRACE_CHANNEL) + ", which is not in the file";
    if (fault.empty()) return ReadResult();
    return ReadResult::refused("Read Error!",
                               path + " could not be read: " + fault + " (it holds " + channelList(channels) + ").");
}

}  // namespace ivale
