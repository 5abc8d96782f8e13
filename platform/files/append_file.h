#pragma once

#include <string>
#include <string_view>

namespace files {

// A file that is only ever appended to, each piece with one write() so that a crash leaves only
// whole pieces. An existing file is kept; one whose last line was cut off (a power cut) first
// gets a line end, so that new pieces start on a line of their own.
class AppendFile {
public:
    AppendFile() = default;
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Opens (creating it when missing); `header` is written when the file is empty. A file
    // that is not empty must start with `existingStart` (empty: with anything); one that starts
    // otherwise is refused and left untouched. Anything but a regular file (a FIFO, a device, a
    // folder) is refused at once, without waiting for a reader. Symbolic links are followed by
    // the rule of findOutputPlace(). The header is checked and written under a lock, so that
    // writers starting at once on a new file give it one header. On failure returns false with
    // `error` set.
    bool open(const std::string& path, std::string_view header, std::string& error,
              std::string_view existingStart = {});
    bool isOpen() const { return m_fd >= 0; }
    // Writes `text` with one call. A short write is taken back (the file is cut to its length
    // before), so the file never ends in a partial piece; returns false with `error` set.
    bool append(std::string_view text, std::string& error);
    // Flushes written pieces to the disk if anything was written since the last sync.
    void sync();
    void close();
    const std::string& path() const { return m_path; }
    // Whether both are open on one file.
    bool sameFileAs(const AppendFile& other) const;
    // Closes the file, and removes it when this open made it and nothing but its header was
    // written: for a pair of files of which the other could not be opened.
    void closeAndRemoveIfMade();

private:
    int m_fd = -1;
    std::string m_path;
    bool m_dirty = false;
    bool m_made = false;           // this open made the file
    std::size_t m_headerSize = 0;  // what this open wrote first
};

}  // namespace files
