/*
 * Turns paths under /dev/net into drivers, and descriptor numbers into the handles those drivers
 * return. Open looks a driver up in the current tree, takes a handle from it, reserves a number
 * and stores the handle in that number's slot; Read, Control and Close start from the slot. fLock
 * guards the trees and the free numbers, while each slot's own lock guards just its device
 * pointer. Handles are called with neither lock held, so Close can reach a handle that a Read is
 * still blocked in.
 */
#include <DeviceManager.h>

#include <ErrnoTable.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// Without the terminating zero.
const size_t kRootLength = sizeof(DeviceManager::kRootPath) - 1;

// Constant-initialised, so it is empty before any registration's
// constructor runs, whatever order the library's objects initialise in.
constinit const DeviceManager::BuiltInDriver* sBuiltInDrivers = nullptr;

// What a driver publishes, without the names no directory could hold.
std::vector<std::string>
PublishedDevices(DeviceDriver& driver)
{
	std::vector<std::string> names;
	std::set<std::string> seen;
	for (std::string& name : driver.PublishDevices()) {
		// The first of two equal names is kept, and the driver's order with it. The set copies the
		// name, so it can still be moved afterwards.
		if (DeviceTree::CheckName(name) == B_OK && seen.insert(name).second)
			names.push_back(std::move(name));
	}
	return names;
}


bool
Publishes(DeviceDriver& driver, const std::string& device)
{
	// Asks the driver anew, so a device listed earlier may be gone by now.
	std::vector<std::string> names = PublishedDevices(driver);
	return std::find(names.begin(), names.end(), device) != names.end();
}


// A routed call that failed: -1 and errno, as libc answers.
template<typename Result>
bool
Fail(Result* result, int error)
{
	*result = -1;
	// Callers drop their device reference before they come here: deleting a handle could otherwise
	// overwrite errno.
	errno = error;
	return true;
}

}


// Shared by the descriptor's slot while it is open and by every call in
// the driver: the last one out deletes the handle, and only then is the
// number free for a later device.
struct DeviceManager::OpenDevice {
	OpenDevice(DeviceManager* manager, std::shared_ptr<DeviceDriver> driver,
		std::unique_ptr<DeviceHandle> handle, int number) :
		fManager(manager),
		fDriver(std::move(driver)),
		fHandle(std::move(handle)),
		fNumber(number)
	{
	}

	// ReleaseNumber takes fLock, so the last reference must not be dropped while that lock is
	// held.
	~OpenDevice()
	{
		// The handle goes before its driver, which it may use.
		fHandle.reset();
		fDriver.reset();
		fManager->ReleaseNumber(fNumber);
	}

	DeviceManager* const fManager;
	std::shared_ptr<DeviceDriver> fDriver;
	std::unique_ptr<DeviceHandle> fHandle;
	const int fNumber;
};


// Slots are never deleted once they are in the table, so a pointer from SlotFor stays valid
// without a lock. An empty fDevice means the number is closed but still the manager's: calls on it
// get EBADF instead of going to libc.
struct DeviceManager::Slot {
	std::mutex fLock;
	std::shared_ptr<OpenDevice> fDevice;
};


DeviceManager::DeviceManager()
{
	for (int i = 0; i < kChunkCount; i++)
		fChunkTable[i].store(nullptr, std::memory_order_relaxed);
}


DeviceManager::BuiltInDriver::BuiltInDriver(int32 rank,
	DeviceDriver* (*make)()) :
	fRank(rank),
	fMake(make),
	fNext(sBuiltInDrivers)
{
	// Each registration goes to the head of the list, so the list runs from the newest to the
	// oldest.
	sBuiltInDrivers = this;
}


DeviceManager*
DeviceManager::Default()
{
	// Never destroyed: reader threads may still use descriptors while the
	// process exits.
	static DeviceManager* manager = new DeviceManager;
	return manager;
}


status_t
DeviceManager::Mount(const DeviceTree& tree)
{
	// Checked before the lock is taken, because Check calls into the drivers.
	status_t status = tree.Check();
	if (status != B_OK)
		return status;

	auto mounted = std::make_shared<const DeviceTree>(tree);
	std::lock_guard<std::mutex> guard(fLock);
	fMounted = std::move(mounted);
	return B_OK;
}


void
DeviceManager::MountBuiltInDrivers()
{
	std::shared_ptr<const DeviceTree> previous;
	std::lock_guard<std::mutex> guard(fLock);
	// The tree goes after the lock: its drivers may be the last references.
	previous.swap(fMounted);
}


DeviceManager::NodeKind
DeviceManager::GetNode(const char* path)
{
	if (path == nullptr || strncmp(path, kRootPath, kRootLength) != 0)
		return NODE_NONE;
	const char* rest = path + kRootLength;
	// "/dev/network" also passes the prefix test, but leaves "work" here and is refused.
	if (*rest != '\0' && *rest != '/')
		return NODE_NONE;

	std::shared_ptr<const DeviceTree> tree = Tree();
	if (tree->IsMissing())
		return NODE_NONE;
	if (*rest == '\0')
		return NODE_ROOT;

	std::string relative(rest + 1);
	size_t slash = relative.find('/');
	// For "/dev/net/a/b" this gives "a", and the device below is "b". Without a slash, find
	// returns npos and substr takes the whole string.
	std::string first = relative.substr(0, slash);
	bool isPlain = false;
	std::shared_ptr<DeviceDriver> driver = FindDriver(*tree, first, &isPlain);
	if (slash == std::string::npos) {
		if (driver)
			return NODE_DRIVER;
		return isPlain ? NODE_PLAIN : NODE_NONE;
	}
	if (!driver)
		return NODE_NONE;

	std::string device = relative.substr(slash + 1);
	if (device.find('/') != std::string::npos || !Publishes(*driver, device))
		return NODE_NONE;
	return NODE_DEVICE;
}


status_t
DeviceManager::GetEntries(const char* path, std::vector<std::string>* names)
{
	names->clear();
	switch (GetNode(path)) {
		case NODE_ROOT:
			for (const DeviceTree::Node& node : Tree()->Nodes())
				names->push_back(node.fName);
			return B_OK;
		case NODE_DRIVER:
		{
			bool isPlain;
			// The tree is fetched again and may have been replaced since GetNode looked, so the
			// driver can be missing here.
			std::shared_ptr<DeviceDriver> driver = FindDriver(*Tree(),
				path + kRootLength + 1, &isPlain);
			if (!driver)
				return B_ENTRY_NOT_FOUND;
			*names = PublishedDevices(*driver);
			return B_OK;
		}
		case NODE_DEVICE:
		case NODE_PLAIN:
			return B_NOT_A_DIRECTORY;
		case NODE_NONE:
			break;
	}
	return B_ENTRY_NOT_FOUND;
}


bool
DeviceManager::Open(const char* path, int* result)
{
	// The prefix must match first: only then is path[kRootLength] known to lie within the string.
	if (path == nullptr || strncmp(path, kRootPath, kRootLength) != 0
		|| path[kRootLength] != '/')
		return false;

	std::string relative(path + kRootLength + 1);
	size_t slash = relative.find('/');
	if (slash == std::string::npos)
		return false;
	std::string device = relative.substr(slash + 1);
	if (device.find('/') != std::string::npos)
		return false;

	std::shared_ptr<const DeviceTree> tree = Tree();
	if (tree->IsMissing())
		return false;
	bool isPlain;
	std::shared_ptr<DeviceDriver> driver = FindDriver(*tree,
		relative.substr(0, slash), &isPlain);
	if (!driver || !Publishes(*driver, device))
		return false;

	std::unique_ptr<DeviceHandle> handle;
	status_t status = driver->Open(device.c_str(), &handle);
	// A driver that reports success without a handle is treated as failed, so a stored device
	// always has one.
	if (status == B_OK && !handle)
		status = B_ERROR;
	if (status < B_OK)
		return Fail(result, ErrnoTable::ErrnoForStatus(status));

	int number;
	{
		// A number is reserved only after the driver has succeeded, so a refused open uses none
		// up.
		std::lock_guard<std::mutex> guard(fLock);
		number = ReserveNumber();
	}
	if (number < 0) {
		// Saved first, since the driver's Close may change errno.
		int error = errno;
		handle->Close();
		return Fail(result, error);
	}

	// Never null here: ReserveNumber made the slot, now or when the number was first used.
	Slot* slot = SlotFor(number);
	std::lock_guard<std::mutex> guard(slot->fLock);
	slot->fDevice = std::make_shared<OpenDevice>(this, std::move(driver),
		std::move(handle), number);
	*result = number;
	return true;
}


bool
DeviceManager::Read(int descriptor, void* buffer, size_t size, ssize_t* result)
{
	Slot* slot = SlotFor(descriptor);
	if (slot == nullptr)
		return false;

	// This reference keeps the handle alive through a Read that blocks, even if the descriptor is
	// closed meanwhile. A count larger than the buffer is cut to size below.
	std::shared_ptr<OpenDevice> device = Acquire(slot);
	if (!device)
		return Fail(result, EBADF);

	ssize_t count = device->fHandle->Read(buffer, size);
	device.reset();

	if (count < 0)
		return Fail(result, ErrnoTable::ErrnoForStatus(status_t(count)));
	*result = std::min(count, static_cast<ssize_t>(size));
	return true;
}


bool
DeviceManager::Control(int descriptor, unsigned long request, void* argument,
	int* result)
{
	Slot* slot = SlotFor(descriptor);
	if (slot == nullptr)
		return false;

	std::shared_ptr<OpenDevice> device = Acquire(slot);
	if (!device)
		return Fail(result, EBADF);

	// Only the low 32 bits of the request reach the driver. A status above B_OK is handed back as
	// the call's result.
	status_t status = device->fHandle->Control(static_cast<uint32>(request),
		argument);
	device.reset();

	if (status < B_OK)
		return Fail(result, ErrnoTable::ErrnoForStatus(status));
	*result = status;
	return true;
}


bool
DeviceManager::Close(int descriptor, int* result)
{
	Slot* slot = SlotFor(descriptor);
	if (slot == nullptr)
		return false;

	std::shared_ptr<OpenDevice> device;
	{
		std::lock_guard<std::mutex> guard(slot->fLock);
		// Taking the device out under the lock lets only one of several concurrent closes have it;
		// the others find the slot empty and get EBADF.
		device.swap(slot->fDevice);
	}
	if (!device)
		return Fail(result, EBADF);

	status_t status = device->fHandle->Close();
	// If a Read is still inside the handle, that call's reference is now the last, and its end
	// deletes the handle and frees the number. This happens even when the driver's Close failed.
	device.reset();

	if (status < B_OK)
		return Fail(result, ErrnoTable::ErrnoForStatus(status));
	*result = 0;
	return true;
}


// Returns a shared reference, so a caller's tree outlives a later Mount. The built-in tree is made
// once, on first need, and its factories run under fLock: one that called back into the manager
// for the tree would deadlock.
std::shared_ptr<const DeviceTree>
DeviceManager::Tree()
{
	std::lock_guard<std::mutex> guard(fLock);
	if (fMounted)
		return fMounted;

	if (!fBuiltIn) {
		std::vector<const BuiltInDriver*> builtIn;
		for (const BuiltInDriver* entry = sBuiltInDrivers; entry != nullptr;
			 entry = entry->fNext)
			builtIn.push_back(entry);
		// Equal ranks keep the list's newest-first order: A (rank 1), B (rank 0) and C (rank 1),
		// registered in that order, end up as B, C, A.
		std::stable_sort(builtIn.begin(), builtIn.end(),
			[](const BuiltInDriver* a, const BuiltInDriver* b) {
				return a->fRank < b->fRank;
			});
		auto tree = std::make_shared<DeviceTree>();
		for (const BuiltInDriver* entry : builtIn) {
			if (DeviceDriver* driver = entry->fMake())
				tree->AddDriver(std::shared_ptr<DeviceDriver>(driver));
		}
		fBuiltIn = std::move(tree);
	}
	return fBuiltIn;
}


std::shared_ptr<DeviceDriver>
DeviceManager::FindDriver(const DeviceTree& tree, const std::string& name,
	bool* isPlain)
{
	*isPlain = false;
	for (const DeviceTree::Node& node : tree.Nodes()) {
		if (node.fName != name)
			continue;
		*isPlain = !node.fDriver;
		return node.fDriver;
	}
	return nullptr;
}


// Takes no lock: the acquire loads pair with the release stores in ReserveNumber. Descriptor 1500
// is entry 476 of chunk 1. Null means that the number was never the manager's.
DeviceManager::Slot*
DeviceManager::SlotFor(int descriptor) const
{
	if (descriptor < 0 || descriptor >= kChunkSize * kChunkCount)
		return nullptr;
	std::atomic<Slot*>* chunk = fChunkTable[descriptor / kChunkSize].load(
		std::memory_order_acquire);
	if (chunk == nullptr)
		return nullptr;
	return chunk[descriptor % kChunkSize].load(std::memory_order_acquire);
}


// fLock must be held, as this changes fFreeNumbers and the chunk table. Returns -1 with errno set
// on failure.
int
DeviceManager::ReserveNumber()
{
	if (!fFreeNumbers.empty()) {
		int number = fFreeNumbers.front();
		fFreeNumbers.pop_front();
		return number;
	}

	// The eventfd carries no data; it stays open so that the kernel gives its number to no other
	// file.
	int number = eventfd(0, EFD_CLOEXEC);
	if (number < 0)
		return -1;
	if (number >= kChunkSize * kChunkCount) {
		::close(number);
		errno = EMFILE;
		return -1;
	}

	std::atomic<std::atomic<Slot*>*>& entry = fChunkTable[number / kChunkSize];
	std::atomic<Slot*>* chunk = entry.load(std::memory_order_relaxed);
	if (chunk == nullptr) {
		// The trailing parentheses zero the entries, so numbers without a slot read as null.
		chunk = new (std::nothrow) std::atomic<Slot*>[kChunkSize]();
		if (chunk == nullptr) {
			::close(number);
			errno = ENOMEM;
			return -1;
		}
		// Release order makes the zeroed entries visible before the pointer to them. The chunk
		// stays for later use even if the slot allocation below fails.
		entry.store(chunk, std::memory_order_release);
	}

	Slot* slot = new (std::nothrow) Slot;
	if (slot == nullptr) {
		::close(number);
		errno = ENOMEM;
		return -1;
	}
	chunk[number % kChunkSize].store(slot, std::memory_order_release);
	return number;
}


std::shared_ptr<DeviceManager::OpenDevice>
DeviceManager::Acquire(Slot* slot)
{
	std::lock_guard<std::mutex> guard(slot->fLock);
	return slot->fDevice;
}


void
DeviceManager::ReleaseNumber(int number)
{
	std::lock_guard<std::mutex> guard(fLock);
	fFreeNumbers.push_back(number);
}
