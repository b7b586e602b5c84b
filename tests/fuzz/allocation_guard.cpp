// Every allocation of this test program passes here: a request above the guard's limit is
// refused with bad_alloc (and counted) instead of taking the machine's memory, so a reader that
// trusts a declared size fails its test rather than the host.

#include "fuzz/allocation_guard.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace halvik::testing {
namespace {

std::atomic<std::size_t> largest{0};
std::atomic<std::size_t> refused{0};

void* guarded_allocation(std::size_t size) {
    if (size > kAllocationLimit) {
        refused.fetch_add(1);
        throw std::bad_alloc();
    }
    std::size_t seen = largest.load();
    while (size > seen && !largest.compare_exchange_weak(seen, size)) {
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

}  // namespace

AllocationRecord allocation_record() {
    return {largest.load(), refused.load()};
}

void reset_allocation_record() {
    largest = 0;
    refused = 0;
}

}  // namespace halvik::testing

void* operator new(std::size_t size) {
    return halvik::testing::guarded_allocation(size);
}
void* operator new[](std::size_t size) {
    return halvik::testing::guarded_allocation(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return halvik::testing::guarded_allocation(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return operator new(size, std::nothrow);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
// Over-aligned requests: aligned_alloc memory is released with free as well.
void* operator new(std::size_t size, std::align_val_t alignment) {
    const auto align = static_cast<std::size_t>(alignment);
    if (size > halvik::testing::kAllocationLimit) throw std::bad_alloc();
    if (void* p = std::aligned_alloc(align, (size + align - 1) / align * align)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return operator new(size, alignment);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
