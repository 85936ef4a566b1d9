// BigBuffer on POSIX systems: an anonymous mmap(2), marked for huge pages.
#include "BigBuffer.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace {

constexpr std::size_t HugePage = std::size_t{2} << 20;

} // namespace

BigBuffer::BigBuffer(std::size_t size) : size_(size)
{
    if (size > SIZE_MAX - HugePage)
        throw std::bad_alloc();
    // From 2 MiB on whole huge pages, which the system places on a huge-page
    // boundary; below that, small pages (mmap rounds the length up itself).
    const bool huge = size >= HugePage;
    mapped_ = huge ? (size + HugePage - 1) / HugePage * HugePage : std::max<std::size_t>(size, 1);
    void* p = ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    // Only a wish: without huge pages the buffer works the same, more slowly.
    if (huge)
        ::madvise(p, mapped_, MADV_HUGEPAGE);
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
        ::munmap(data_, mapped_);
    data_ = nullptr;
    size_ = mapped_ = 0;
}
