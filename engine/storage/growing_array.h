// An array of plain values that grows as a run needs it and reports when memory runs out,
// instead of throwing: a run that cannot grow its lists ends with a line of its own.
#pragma once

#include <cstring>
#include <type_traits>
#include <utility>

#include "list_memory.h"

template <typename T>
class GrowingArray {
    static_assert(std::is_trivially_copyable_v<T>, "moved as bytes");

  public:
    GrowingArray() = default;
    ~GrowingArray() { platform::FreeBlock(data_, CapacityBytes()); }
    GrowingArray(const GrowingArray&) = delete;
    GrowingArray& operator=(const GrowingArray&) = delete;

    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    std::size_t size() const { return size_; }
    // Bytes held, used or not.
    std::size_t CapacityBytes() const { return capacity_ * sizeof(T); }

    // Room for at least `count` values; the values present stay. False when memory ran out.
    bool Reserve(std::size_t count) {
        if (count <= capacity_) return true;
        std::size_t grown = capacity_ < 64 ? 64 : capacity_ + capacity_ / 2;
        if (grown < count) grown = count;
        if (grown > kMaxCount) {
            if (count > kMaxCount) return false;
            grown = kMaxCount;
        }
        void* moved = platform::GrowBlock(data_, CapacityBytes(), grown * sizeof(T));
        if (moved == nullptr) return false;
        data_ = static_cast<T*>(moved);
        capacity_ = grown;
        return true;
    }
    // `count` values; new ones are left as they come (not cleared). False when memory ran out.
    bool Resize(std::size_t count) {
        if (!Reserve(count)) return false;
        size_ = count;
        return true;
    }
    // `count` values, every one set to `value`.
    bool Fill(std::size_t count, const T& value) {
        if (!Resize(count)) return false;
        for (std::size_t i = 0; i < count; ++i) data_[i] = value;
        return true;
    }
    bool Append(const T& value) {
        if (size_ == capacity_ && !Reserve(size_ + 1)) return false;
        data_[size_++] = value;
        return true;
    }
    bool Append(const T* values, std::size_t count) {
        if (!Reserve(size_ + count)) return false;
        if (count > 0) std::memcpy(data_ + size_, values, count * sizeof(T));
        size_ += count;
        return true;
    }
    void Clear() { size_ = 0; }
    // Exchanges the values of the two arrays, and their storage.
    void Swap(GrowingArray& other) {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }
    // Empties the array and, when it holds more than `keepBytes`, gives its storage back.
    void Release(std::size_t keepBytes) {
        size_ = 0;
        if (CapacityBytes() <= keepBytes) return;
        platform::FreeBlock(data_, CapacityBytes());
        data_ = nullptr;
        capacity_ = 0;
    }

  private:
    static constexpr std::size_t kMaxCount = ~std::size_t{0} / 2 / sizeof(T);

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};
