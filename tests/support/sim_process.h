#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace support {

// meter-sim running in the background, with its standard output and error captured.
class SimProcess {
public:
    SimProcess(const std::vector<std::string>& args,
               const std::map<std::string, std::string>& env = {});
    ~SimProcess();  // kills the process if it still runs
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // The next line of standard output, or nullopt when none comes within `wait`.
    std::optional<std::string> readLine(std::chrono::milliseconds wait = std::chrono::seconds(5));
    void signal(int number);
    bool running();
    // Exit code once the process ends within `wait` (-1 killed by a signal), else nullopt.
    std::optional<int> waitExit(std::chrono::milliseconds wait = std::chrono::seconds(5));
    // Standard output after the lines read so far, and standard error; complete once ended.
    std::string restOfOutput();
    const std::string& errors();

private:
    void drain(std::chrono::milliseconds wait);

    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    std::string m_outText;
    std::string m_errText;
    std::optional<int> m_exit;
};

// The path of the meter-sim program under test.
std::string meterSimPath();

}  // namespace support
