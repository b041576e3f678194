#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace vek
{
	// The nodes of one node-based container, carved in order from chunks of
	// its own. Nodes made one after another lie side by side, so a walk over a
	// large container in the order its nodes were made reads memory in order
	// and whole cache lines of it, where nodes from the general heap lie
	// between everything else made at the same time. A freed node is handed
	// out again before a new one is carved; chunks go only with the pool.
	// The first request of at least minSize bytes fixes the node size; a
	// request of another size (a bucket array, say) goes to the heap. Not
	// thread-safe: it belongs to its container.
	class NodePool
	{
	public:
		explicit NodePool(std::size_t minSize) : minSize_(minSize) {}
		NodePool(const NodePool&) = delete;
		NodePool& operator=(const NodePool&) = delete;

		~NodePool()
		{
			for (const Chunk& chunk : chunks_)
				::operator delete(chunk.memory, std::align_val_t(chunk.align));
		}

		void* Allocate(std::size_t size, std::size_t align)
		{
			if (size_ == 0 && size >= minSize_)
			{
				// Room in each node for the link of the free list.
				size_ = size;
				align_ = std::max(align, alignof(FreeNode));
				stride_ = (std::max(size, sizeof(FreeNode)) + align_ - 1) / align_ * align_;
			}
			if (size != size_ || align > align_)
				return ::operator new(size, std::align_val_t(std::max(align, alignof(std::max_align_t))));
			if (free_ != nullptr)
			{
				FreeNode* node = free_;
				free_ = node->next;
				node->~FreeNode();
				--freeCount_;
				return node;
			}
			if (next_ == end_)
				Grow();
			void* node = next_;
			next_ += stride_;
			return node;
		}

		void Deallocate(void* memory, std::size_t size, std::size_t align) noexcept
		{
			if (size != size_ || align > align_)
			{
				::operator delete(memory, std::align_val_t(std::max(align, alignof(std::max_align_t))));
				return;
			}
			free_ = ::new (memory) FreeNode{free_};
			++freeCount_;
		}

		// Makes room for count more nodes than are handed out now, so that
		// they come without a new chunk: a container filled while nothing
		// is timed (a level's load) can then grow by as many while it is.
		// Before the first node nothing is known of their size, and nothing
		// is made.
		void Reserve(std::size_t count)
		{
			if (size_ == 0)
				return;
			std::size_t room = freeCount_ + static_cast<std::size_t>(end_ - next_) / stride_;
			while (room < count)
			{
				// What is left of the chunk goes to the free list, as the
				// new chunk takes its place for carving.
				for (; next_ != end_; next_ += stride_)
				{
					free_ = ::new (next_) FreeNode{free_};
					++freeCount_;
				}
				Grow();
				room += lastNodes_;
			}
		}

		// The node size, 0 before the first node.
		std::size_t NodeSize() const { return size_; }

	private:
		struct FreeNode
		{
			FreeNode* next;
		};
		struct Chunk
		{
			void* memory;
			std::size_t align;
		};

		// Chunks double from a few nodes, so that the many small containers
		// of a small level stay small, up to a size whose one-off cost is
		// nothing beside the nodes it holds.
		void Grow()
		{
			constexpr std::size_t FirstNodes = 8;
			constexpr std::size_t LargestChunk = 64 * 1024;
			std::size_t nodes = chunks_.empty() ? FirstNodes : lastNodes_ * 2;
			nodes = std::max<std::size_t>(1, std::min(nodes, LargestChunk / stride_));
			chunks_.reserve(chunks_.size() + 1);
			void* memory = ::operator new(nodes * stride_, std::align_val_t(align_));
			chunks_.push_back({memory, align_});
			lastNodes_ = nodes;
			next_ = static_cast<std::byte*>(memory);
			end_ = next_ + nodes * stride_;
		}

		std::size_t minSize_;
		std::size_t size_ = 0;
		std::size_t align_ = 0;
		std::size_t stride_ = 0;
		std::size_t lastNodes_ = 0;
		FreeNode* free_ = nullptr;
		std::size_t freeCount_ = 0;
		std::byte* next_ = nullptr;
		std::byte* end_ = nullptr;
		std::vector<Chunk> chunks_;
	};

	// A standard allocator over a NodePool: single objects come from the pool,
	// arrays from the heap. Without a pool (default-made) it is the heap's. A
	// copy of the container does not share the pool, which may go first.
	template<class T>
	class NodePoolAllocator
	{
	public:
		using value_type = T;
		using propagate_on_container_copy_assignment = std::false_type;
		using propagate_on_container_move_assignment = std::false_type;
		using propagate_on_container_swap = std::false_type;
		using is_always_equal = std::false_type;

		NodePoolAllocator() noexcept = default;
		explicit NodePoolAllocator(NodePool* pool) noexcept : pool_(pool) {}
		template<class U>
		NodePoolAllocator(const NodePoolAllocator<U>& other) noexcept : pool_(other.Pool())
		{
		}

		T* allocate(std::size_t n)
		{
			if (pool_ != nullptr && n == 1)
				return static_cast<T*>(pool_->Allocate(sizeof(T), alignof(T)));
			return std::allocator<T>().allocate(n);
		}

		void deallocate(T* memory, std::size_t n) noexcept
		{
			if (pool_ != nullptr && n == 1)
				pool_->Deallocate(memory, sizeof(T), alignof(T));
			else
				std::allocator<T>().deallocate(memory, n);
		}

		NodePoolAllocator select_on_container_copy_construction() const { return NodePoolAllocator(); }

		NodePool* Pool() const noexcept { return pool_; }

		template<class U>
		bool operator==(const NodePoolAllocator<U>& other) const noexcept
		{
			return pool_ == other.Pool();
		}

	private:
		NodePool* pool_ = nullptr;
	};
}
