// BigBuffer on Windows: VirtualAlloc. Windows hands out large pages only to a
// process with the right to lock memory, which a desktop program does not have;
// the buffer is in small pages, and only those written to take memory.
#include "BigBuffer.h"

#include <algorithm>
#include <new>
#include <utility>

#include <windows.h>

BigBuffer::BigBuffer(std::size_t size) : size_(size)
{
    mapped_ = std::max<std::size_t>(size, 1);
    void* p = ::VirtualAlloc(nullptr, mapped_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!p)
        throw std::bad_alloc();
    data_ = static_cast<char*>(p);
}

BigBuffer::BigBuffer(BigBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0))
{
}

BigBuffer& BigBuffer::operator=(BigBuffer&& other) noexcept
{
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, 0);
    }
    return *this;
}

BigBuffer::~BigBuffer()
{
    Release();
}

void BigBuffer::Release() noexcept
{
    if (data_)
        ::VirtualFree(data_, 0, MEM_RELEASE);
    data_ = nullptr;
    size_ = mapped_ = 0;
}
