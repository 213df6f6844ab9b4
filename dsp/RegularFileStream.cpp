/*
 * Opens a path as a read-only binary std::istream only when it names a regular file, with a stream
 * buffer chosen per platform. On Windows the buffer is a std::filebuf opened after a type check.
 * Elsewhere it is a std::streambuf that reads by pread() at explicit offsets into a 16 KiB array
 * and records the file offset of that array's first byte, which underflow() and seekoff() keep in
 * step. The stream constructor installs the buffer and sets failbit when opening was refused.
 */
#include "dsp/RegularFileStream.h"

#include <array>
#include <streambuf>

#if defined(_WIN32)
#include <filesystem>
#include <fstream>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace dsp
{

#if defined(_WIN32)

// Folders on Windows hold no pipes or devices by name, so checking the type
// before opening is enough there.
class RegularFileStream::Buffer : public std::filebuf
{
public:
    explicit Buffer (const char* path)
    {
        // The error_code overload makes a missing or unreadable path count as not a regular file
        // instead of throwing, and u8path reads the bytes as UTF-8.
        std::error_code error;
        const auto fsPath = std::filesystem::u8path (path);
        if (std::filesystem::is_regular_file (fsPath, error))
            open (fsPath, std::ios::in | std::ios::binary);
    }

    bool isOpen() const { return is_open(); }
};

#else

// Reads through pread() into a buffer of its own. The file is opened without
// blocking and its type checked on the open descriptor, so a file swapped for
// a pipe between a check and the open cannot block either.
class RegularFileStream::Buffer : public std::streambuf
{
public:
    explicit Buffer (const char* path)
    {
        // O_NONBLOCK keeps open() from waiting for a writer on a named pipe; O_CLOEXEC keeps the
        // descriptor out of child processes.
        descriptor = ::open (path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            return;
        struct stat status = {};
        if (::fstat (descriptor, &status) != 0 || ! S_ISREG (status.st_mode))
        {
            ::close (descriptor);
            descriptor = -1;
            return;
        }
        // Read once here, so a seek from the end uses the size the file had at open.
        fileSize = static_cast<uint64_t> (status.st_size);
        // An empty get area sends the first read through underflow().
        setg (bytes.data(), bytes.data(), bytes.data());
    }

    ~Buffer() override
    {
        if (descriptor >= 0)
            ::close (descriptor);
    }

    bool isOpen() const { return descriptor >= 0; }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type (*gptr());
        if (descriptor < 0)
            return traits_type::eof();

        // Reads continue right after the bytes held: bufferStart 16384 with a full array gives
        // 32768. After a seek has emptied the area, eback equals egptr, so this is the seek
        // target.
        const uint64_t next = bufferStart + static_cast<uint64_t> (egptr() - eback());
        // Only interrupted reads are retried; an error or end of file leaves no bytes, and the
        // call returns eof.
        ssize_t count;
        do
            count = ::pread (descriptor, bytes.data(), bytes.size(), static_cast<off_t> (next));
        while (count < 0 && errno == EINTR);

        bufferStart = next;
        const auto filled = count > 0 ? static_cast<size_t> (count) : size_t { 0 };
        setg (bytes.data(), bytes.data(), bytes.data() + filled);
        return filled > 0 ? traits_type::to_int_type (*gptr()) : traits_type::eof();
    }

    pos_type seekoff (off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode) override
    {
        const auto here = static_cast<off_type> (bufferStart + static_cast<uint64_t> (gptr() - eback()));
        off_type base = 0;
        if (direction == std::ios_base::cur)
            base = here;
        else if (direction == std::ios_base::end)
            base = static_cast<off_type> (fileSize);
        const off_type target = base + offset;
        if (descriptor < 0 || target < 0)
            return pos_type (off_type (-1));

        const auto held = static_cast<off_type> (egptr() - eback());
        const auto start = static_cast<off_type> (bufferStart);
        // A target within the held bytes, or just past them, only moves the get pointer. With
        // bufferStart 0 and 16384 bytes held, target 100 reads from bytes[100]; target 20000
        // empties the array, and the next underflow() reads from there.
        if (target >= start && target <= start + held)
        {
            setg (eback(), eback() + (target - start), egptr());
        }
        else
        {
            bufferStart = static_cast<uint64_t> (target);
            setg (bytes.data(), bytes.data(), bytes.data());
        }
        return pos_type (target);
    }

    pos_type seekpos (pos_type position, std::ios_base::openmode which) override
    {
        return seekoff (off_type (position), std::ios_base::beg, which);
    }

private:
    int descriptor = -1;
    uint64_t fileSize = 0;
    // File offset of the buffer's first byte.
    uint64_t bufferStart = 0;
    std::array<char, 16384> bytes {};
};

#endif

RegularFileStream::RegularFileStream (const char* path)
    : std::istream (nullptr), buffer (std::make_unique<Buffer> (path != nullptr ? path : ""))
{
    // rdbuf() clears the stream state, so failbit has to be set after it.
    rdbuf (buffer.get());
    if (! buffer->isOpen())
        setstate (std::ios::failbit);
}

RegularFileStream::~RegularFileStream() = default;

bool RegularFileStream::isOpen() const noexcept
{
    return buffer->isOpen();
}

} // namespace dsp
