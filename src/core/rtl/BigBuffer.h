// Memory for a text held whole: taken from the system in one piece, from 2 MiB on
// in huge pages where the system offers them, so that filling it costs one page
// fault per 2 MiB instead of one per 4 KiB. Only the pages written to take memory.
//
// BigBuffer_posix.cpp implements this for POSIX, BigBuffer_win32.cpp for Windows
// (small pages there).
#pragma once

#include <cstddef>

class BigBuffer {
public:
    BigBuffer() = default;
    // Throws std::bad_alloc when the system has no room for it.
    explicit BigBuffer(std::size_t size);
    BigBuffer(BigBuffer&& other) noexcept;
    BigBuffer& operator=(BigBuffer&& other) noexcept;
    BigBuffer(const BigBuffer&) = delete;
    BigBuffer& operator=(const BigBuffer&) = delete;
    ~BigBuffer();

    char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    void Release() noexcept;

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mapped_ = 0;
};
