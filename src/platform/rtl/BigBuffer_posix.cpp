// BigBuffer on POSIX systems: an anonymous mmap(2), marked for huge pages.
#include "BigBuffer.h"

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
    // Whole huge pages: the system places such a mapping on a huge-page boundary.
    mapped_ = (size + HugePage - 1) / HugePage * HugePage;
    if (mapped_ == 0)
        mapped_ = HugePage;
    void* p = ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    // Only a wish: without huge pages the buffer works the same, more slowly.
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
