#ifndef _DEVICE_MANAGER_H
#define _DEVICE_MANAGER_H

#include <DeviceTree.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Publishes the drivers under /dev/net and serves the descriptors opened on
// their devices. Until a test mounts a tree of its own, the tree holds the
// built-in drivers.
//
// A device descriptor is a number the manager holds open in the kernel, so
// no real file can get it. Once closed, a number stays reserved and is
// handed out again only to a later device open, after its last read ended.
class DeviceManager {
public:
	enum NodeKind {
		NODE_NONE,   // not published (a real path may still be there)
		NODE_ROOT,   // /dev/net itself
		NODE_DRIVER, // a driver's directory
		NODE_DEVICE, // a device entry of a driver
		NODE_PLAIN   // an entry directly under /dev/net, not a directory
	};

	static constexpr char kRootPath[] = "/dev/net";

	static DeviceManager* Default();

	// A driver published until a test mounts a tree of its own. The drivers
	// kit registers each from a static object, so the manager needs no
	// driver's name; rank orders them under /dev/net. Registrations are
	// made while the library loads, before any thread can use /dev/net.
	class BuiltInDriver {
	public:
		BuiltInDriver(int32 rank, DeviceDriver* (*make)());

		BuiltInDriver(const BuiltInDriver&) = delete;
		BuiltInDriver& operator=(const BuiltInDriver&) = delete;

	private:
		friend class DeviceManager;

		int32 fRank;
		DeviceDriver* (*fMake)();
		const BuiltInDriver* fNext;
	};

	status_t Mount(const DeviceTree& tree);
	void MountBuiltInDrivers();

	// Paths are absolute and clean: no ".", "..", doubled or trailing '/'.
	NodeKind GetNode(const char* path);
	status_t GetEntries(const char* path, std::vector<std::string>* names);

	// The routed calls. Each returns false when the path or descriptor is
	// not the manager's, and the call belongs to libc; otherwise it stores
	// the call's result and sets errno on failure.
	bool Open(const char* path, int* result);
	bool Read(int descriptor, void* buffer, size_t size, ssize_t* result);
	bool Control(int descriptor, unsigned long request, void* argument,
		int* result);
	bool Close(int descriptor, int* result);

private:
	struct OpenDevice;
	struct Slot;

	static const int kChunkSize = 1024;
	static const int kChunkCount = 1024;

	DeviceManager();

	std::shared_ptr<const DeviceTree> Tree();
	std::shared_ptr<DeviceDriver> FindDriver(const DeviceTree& tree,
		const std::string& name, bool* isPlain);

	Slot* SlotFor(int descriptor) const;
	int ReserveNumber();
	std::shared_ptr<OpenDevice> Acquire(Slot* slot);
	void ReleaseNumber(int number);

	std::mutex fLock;
	std::shared_ptr<const DeviceTree> fMounted;
	std::shared_ptr<const DeviceTree> fBuiltIn;
	std::deque<int> fFreeNumbers;

	std::atomic<std::atomic<Slot*>*> fChunkTable[kChunkCount];
};

#endif
