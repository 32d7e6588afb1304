/*
 * Renders lines of text to mono sound by running espeak-ng once per job. SpeakAll checks for the
 * program, makes a temporary directory and lets several threads draw jobs from a shared counter;
 * RunJob writes the text file, runs the program and decodes the WAV. Failures are left in the
 * job's error field, from which the overall result is taken at the end.
 */
#include "Speech.h"

#include <atomic>
#include <thread>

#include "Files.h"
#include "Process.h"

namespace datagen {

bool SpeechAvailable(std::string* why) {
    if (FindOnPath("espeak-ng").empty()) {
        if (why)
            *why = "the speech synthesiser espeak-ng is not installed (Debian package espeak-ng, listed in "
                   "scripts/packages.txt; run scripts/deps.sh)";
        return false;
    }
    return true;
}

// Runs on several threads at once: the index keeps the file names apart in the shared directory,
// and only this job is changed. The job's voice must be set.
static void RunJob(SpeechJob& job, const std::string& dir, size_t index) {
    std::string base = JoinPath(dir, "line" + std::to_string(index));
    std::string txt = base + ".txt", wav = base + ".wav", err = base + ".err";
    if (!WriteWholeFile(txt, job.text)) {
        job.error = "cannot write " + txt;
        return;
    }
    const VoiceSpec& v = *job.voice;
    std::vector<std::string> argv = {"espeak-ng",
                                     "-v",
                                     v.espeak,
                                     "-p",
                                     std::to_string(v.pitch),
                                     "-s",
                                     std::to_string(v.speed),
                                     "-a",
                                     std::to_string(v.amplitude),
                                     "-g",
                                     std::to_string(v.wordGap),
                                     "-w",
                                     wav,
                                     "-f",
                                     txt};
    ProcessResult r = RunProcess(argv, nullptr, "", err);
    if (!r.started || r.exitCode != 0) {
        job.error = "espeak-ng failed (exit " + std::to_string(r.exitCode) + "): " + r.error;
        return;
    }
    // A zero exit code is not taken as proof of output: the file must exist, decode and hold at
    // least one frame.
    auto bytes = ReadWholeFile(wav);
    if (!bytes) {
        job.error = "espeak-ng wrote no file";
        return;
    }
    std::string why;
    auto s = DecodeWav(bytes->data(), bytes->size(), &why);
    if (!s) {
        job.error = "espeak-ng output unreadable: " + why;
        return;
    }
    if (s->frames() == 0) {
        job.error = "espeak-ng produced no sound";
        return;
    }
    job.result = ToMono(*s);
}

// The error fields must be empty on entry, because a success does not clear them and old text
// would count as a failure.
bool SpeakAll(std::vector<SpeechJob>& jobs, int parallel) {
    std::string why;
    if (!SpeechAvailable(&why)) {
        for (auto& j : jobs)
            j.error = why;
        // An empty list succeeds even without the program.
        return jobs.empty();
    }
    TempDir tmp;
    if (!tmp.ok()) {
        for (auto& j : jobs)
            j.error = "no temporary directory";
        return jobs.empty();
    }
    std::atomic<size_t> next{0};
    auto worker = [&]() {
        // The atomic increment hands each index to one thread only, so the jobs need no lock.
        for (size_t i = next++; i < jobs.size(); i = next++)
            RunJob(jobs[i], tmp.path(), i);
    };
    std::vector<std::thread> threads;
    // Counts from 1 because the calling thread works too: parallel 4 starts three threads, and 0
    // or less leaves just the caller.
    for (int k = 1; k < std::max(1, parallel); ++k)
        threads.emplace_back(worker);
    worker();
    for (auto& t : threads)
        t.join();
    bool ok = true;
    for (const auto& j : jobs)
        ok &= j.error.empty();
    return ok;
}

} // namespace datagen
