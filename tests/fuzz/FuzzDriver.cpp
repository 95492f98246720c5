// The entry point of a fuzz target where libFuzzer is not available (a compiler other than
// clang): runs every input of the given files and folders, then as many inputs made from
// them by random mutation as -runs= asks, from the seed -seed= (so a run can be repeated).
// It takes the options of libFuzzer that the project's scripts pass and ignores the others:
//   -runs=N  -seed=N  -max_len=N  -timeout=SECONDS  -max_total_time=SECONDS  -artifact_prefix=P
// An input that runs longer than -timeout, or on which the target dies (a sanitizer report),
// is written to <artifact_prefix>crash-<run> (timeout-<run>) and the run fails.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

using Input = std::vector<uint8_t>;

// The input being run, kept where a signal handler or the sanitizers' death callback can
// write it out.
const Input* gCurrent = nullptr;
std::string gCrashFile;
std::string gTimeoutFile;

void WriteCurrent(const std::string& file)
{
    if (!gCurrent)
        return;
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    if (!gCurrent->empty() && ::write(fd, gCurrent->data(), gCurrent->size()) < 0) {
        // nothing more can be done from here
    }
    ::close(fd);
    const char note[] = "input written to ";
    (void)!::write(2, note, sizeof note - 1);
    (void)!::write(2, file.c_str(), file.size());
    (void)!::write(2, "\n", 1);
}

void OnDeath()
{
    WriteCurrent(gCrashFile);
}

void OnSignal(int sig)
{
    WriteCurrent(sig == SIGALRM ? gTimeoutFile : gCrashFile);
    if (sig == SIGALRM) {
        const char note[] = "timeout: the input ran longer than -timeout\n";
        (void)!::write(2, note, sizeof note - 1);
        _exit(70);
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// xorshift64*: the same sequence for the same seed on every machine.
struct Random {
    uint64_t state;
    explicit Random(uint64_t seed) : state(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    uint64_t Next()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1Dull;
    }
    size_t Below(size_t n) { return n ? size_t(Next() % n) : 0; }
};

// Values that make readers take their edges: bounds of integer fields, text markers.
const std::vector<std::string> kInteresting = {
    std::string("\x00", 1), "\xff", "\x7f", "\x80", std::string("\x00\x00\x00\x00", 4), "\xff\xff\xff\xff",
    "\x7f\xff\xff\xff", "\x80\x00\x00\x00", "\r\n", "\n", "\r", "=", ";", "$", "<", ">", "\"", "-1",
    "2147483647", "4294967296", "99999999999999999999", "<SQL>", "[#BANQUE]", "[#BANQUE.AGENCE]",
};

void Mutate(Input& in, const std::vector<Input>& corpus, Random& rnd, size_t maxLen)
{
    const size_t steps = 1 + rnd.Below(4);
    for (size_t s = 0; s < steps; ++s) {
        switch (rnd.Below(7)) {
        case 0:  // flip a bit
            if (!in.empty())
                in[rnd.Below(in.size())] ^= uint8_t(1u << rnd.Below(8));
            break;
        case 1:  // set a byte
            if (!in.empty())
                in[rnd.Below(in.size())] = uint8_t(rnd.Next());
            break;
        case 2: {  // erase a run
            if (in.empty())
                break;
            const size_t at = rnd.Below(in.size());
            const size_t n = 1 + rnd.Below(std::min<size_t>(in.size() - at, 16));
            in.erase(in.begin() + long(at), in.begin() + long(at + n));
            break;
        }
        case 3: {  // insert random bytes
            const size_t at = rnd.Below(in.size() + 1);
            const size_t n = 1 + rnd.Below(8);
            for (size_t i = 0; i < n; ++i)
                in.insert(in.begin() + long(at), uint8_t(rnd.Next()));
            break;
        }
        case 4: {  // copy a run of the input elsewhere in it
            if (in.empty())
                break;
            const size_t from = rnd.Below(in.size());
            const size_t n = 1 + rnd.Below(std::min<size_t>(in.size() - from, 64));
            const Input chunk(in.begin() + long(from), in.begin() + long(from + n));
            in.insert(in.begin() + long(rnd.Below(in.size() + 1)), chunk.begin(), chunk.end());
            break;
        }
        case 5: {  // an interesting value, inserted or written over
            const std::string& v = kInteresting[rnd.Below(kInteresting.size())];
            const size_t at = rnd.Below(in.size() + 1);
            if (rnd.Below(2) && at + v.size() <= in.size())
                std::copy(v.begin(), v.end(), in.begin() + long(at));
            else
                in.insert(in.begin() + long(at), v.begin(), v.end());
            break;
        }
        default: {  // splice with another input of the corpus
            if (corpus.empty())
                break;
            const Input& other = corpus[rnd.Below(corpus.size())];
            if (other.empty())
                break;
            const size_t cut = rnd.Below(in.size() + 1);
            const size_t from = rnd.Below(other.size());
            in.resize(cut);
            in.insert(in.end(), other.begin() + long(from), other.end());
            break;
        }
        }
    }
    if (in.size() > maxLen)
        in.resize(maxLen);
}

bool Option(const char* arg, const char* name, long long& value)
{
    const size_t n = std::strlen(name);
    if (std::strncmp(arg, name, n) != 0)
        return false;
    value = std::atoll(arg + n);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    long long runs = 0, seed = 1, maxLen = 0, timeout = 10, maxTime = 0;
    std::string prefix;
    std::vector<std::filesystem::path> paths;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (Option(a, "-runs=", runs) || Option(a, "-seed=", seed) || Option(a, "-max_len=", maxLen)
            || Option(a, "-timeout=", timeout) || Option(a, "-max_total_time=", maxTime))
            continue;
        if (std::strncmp(a, "-artifact_prefix=", 17) == 0) {
            prefix = a + 17;
            continue;
        }
        if (a[0] == '-')
            continue;  // another option of libFuzzer
        paths.emplace_back(a);
    }
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);

    std::vector<Input> corpus;
    for (const auto& p : paths) {
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(p)) {
            for (const auto& e : std::filesystem::directory_iterator(p))
                if (e.is_regular_file())
                    files.push_back(e.path());
            std::sort(files.begin(), files.end());  // the same order on every machine
        } else {
            files.push_back(p);
        }
        for (const auto& f : files) {
            std::ifstream in(f, std::ios::binary);
            corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    size_t longest = 0;
    for (const Input& in : corpus)
        longest = std::max(longest, in.size());
    const size_t limit = maxLen > 0 ? size_t(maxLen) : std::max<size_t>(longest, 4096);

    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback(OnDeath);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGALRM})
        std::signal(sig, OnSignal);

    long long run = 0;
    const auto start = std::chrono::steady_clock::now();
    auto runOne = [&](const Input& in) {
        ++run;
        gCrashFile = prefix + "crash-" + std::to_string(run);
        gTimeoutFile = prefix + "timeout-" + std::to_string(run);
        gCurrent = &in;
        alarm(unsigned(timeout > 0 ? timeout : 0));
        LLVMFuzzerTestOneInput(in.empty() ? nullptr : in.data(), in.size());
        alarm(0);
        gCurrent = nullptr;
    };
    for (const Input& in : corpus)
        runOne(in);
    std::fprintf(stderr, "INITED: %zu inputs of the corpus run\n", corpus.size());

    Random rnd{uint64_t(seed)};
    const bool endless = runs < 0 || (runs == 0 && maxTime > 0);
    for (long long i = 0; endless || i < runs; ++i) {
        if (maxTime > 0
            && std::chrono::steady_clock::now() - start > std::chrono::seconds(maxTime))
            break;
        Input in = corpus.empty() ? Input{} : corpus[rnd.Below(corpus.size())];
        Mutate(in, corpus, rnd, limit);
        runOne(in);
    }
    std::fprintf(stderr, "#%lld\tDONE\nDone %lld runs in %lld second(s)\n", run, run,
                 (long long)std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
                     .count());
    return 0;
}
