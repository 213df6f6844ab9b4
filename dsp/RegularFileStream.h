#pragma once

#include <cstdint>
#include <istream>
#include <memory>

namespace dsp
{

// A read-only binary stream over a regular file. Opening refuses anything
// else (a named pipe, a device such as /dev/zero, a folder, a symlink to one
// of these) without blocking on it; isOpen() tells whether it succeeded.
// Seeking works as on a file stream. Message thread or a worker thread; one
// thread at a time.
class RegularFileStream : public std::istream
{
public:
    // path is NUL-terminated UTF-8.
    explicit RegularFileStream (const char* path);
    ~RegularFileStream() override;

    RegularFileStream (const RegularFileStream&) = delete;
    RegularFileStream& operator= (const RegularFileStream&) = delete;

    bool isOpen() const noexcept;

private:
    class Buffer;
    std::unique_ptr<Buffer> buffer;
};

} // namespace dsp
