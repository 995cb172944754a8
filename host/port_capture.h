#pragma once
// For one run of a host command, a private station mapping: the station's PORTAS.INI copied into
// a private work folder, with one port mapped to a pseudo-terminal whose other side the host reads
// (what the printer would have received), and optionally a spool folder. The station's own files
// and its station folder (PORT.INI of the label printer) stay where they are.
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <QTemporaryDir>

namespace kovra::host {

class PortCapture {
public:
    // port empty: no capture; spoolFolder empty: the station's own spooler; defaultPrinter: the
    // spool folder's default printer (empty: as the station has it).
    PortCapture(const std::string& port, const std::string& spoolFolder, const std::string& defaultPrinter = {});
    ~PortCapture();
    PortCapture(const PortCapture&) = delete;
    PortCapture& operator=(const PortCapture&) = delete;

    // Everything the printer side received so far (waits until the line has been quiet briefly).
    std::string received();
    // Writes it to a file; throws std::runtime_error when it cannot.
    void writeTo(const std::string& path);
    // From now on, every byte the printer side receives is added to the file at path as it
    // arrives (what came before is written first): a run that ends badly leaves what the printer
    // got. Throws std::runtime_error when the file cannot be made; a later write that fails is
    // told by received().
    void writeAsReceived(const std::string& path);
    // Called on the reading thread each time bytes arrive, with how many the printer side has
    // received in all (set before the run writes to the port).
    void observe(std::function<void(std::size_t total)> observer);

private:
    void restoreEnv(const char* name, const std::optional<std::string>& value);
    QTemporaryDir dir_;
    std::optional<std::string> savedTmp_;
    std::optional<std::string> savedStation_;
    int master_ = -1;
    int slave_ = -1;
    std::atomic<bool> stop_{false};
    std::thread reader_;
    std::mutex mutex_; // data_ and the file written as the bytes arrive
    std::string data_;
    int file_ = -1;
    std::string filePath_;
    bool fileFailed_ = false;
    std::function<void(std::size_t)> observer_;
    std::atomic<long long> lastRead_{0};
};

} // namespace kovra::host
