#ifndef _MESSAGE_H
#define _MESSAGE_H

#include <Messenger.h>
#include <SupportDefs.h>
#include <TypeConstants.h>

#include <atomic>
#include <new>

class BHandler;
class BLooper;
class BPoint;
class BRect;
class BString;
struct entry_ref;

#define B_FIELD_NAME_LENGTH 255

// A command code with named, typed fields, each holding one or more items.
// A field's type and, when it was created fixed-size, its item size are set
// by its first item. Finds leave their out-parameters untouched on failure.
// Pointers handed out by Find stay valid until that field is changed or
// removed, or the message is emptied or destroyed.
//
// Each field keeps its name and items in one heap block, so a message with
// one field costs the message and that block.
class BMessage {
public:
	BMessage();
	BMessage(uint32 what);
	BMessage(const BMessage& other);
	virtual ~BMessage();

	BMessage& operator=(const BMessage& other);

	// Messages are made on one thread and deleted on another, one per frame
	// in a live capture: their memory comes from a cache built for that.
	static void* operator new(size_t size) noexcept;
	static void* operator new(size_t size, const std::nothrow_t&) noexcept;
	static void* operator new(size_t size, void* where) noexcept;
	static void operator delete(void* block, size_t size) noexcept;
	static void operator delete(void* block, const std::nothrow_t&) noexcept;
	static void operator delete(void* block, void* where) noexcept;

	status_t GetInfo(const char* name, type_code* typeFound,
		int32* countFound = NULL) const;
	status_t GetInfo(const char* name, type_code* typeFound,
		bool* fixedSize) const;
	status_t GetInfo(type_code typeRequested, int32 index,
		const char** nameFound, type_code* typeFound,
		int32* countFound = NULL) const;
	status_t GetInfo(type_code typeRequested, int32 index, char** nameFound,
		type_code* typeFound, int32* countFound = NULL) const;
	int32 CountNames(type_code type) const;
	bool IsEmpty() const;
	status_t MakeEmpty();
	// B_NO_MEMORY after a copy or an assignment that could not get memory
	// for every field: the message is then empty. MakeEmpty() clears it.
	status_t InitCheck() const;

	status_t AddData(const char* name, type_code type, const void* data,
		ssize_t numBytes, bool isFixedSize = true, int32 count = 1);
	status_t AddInt8(const char* name, int8 value);
	status_t AddInt16(const char* name, int16 value);
	status_t AddInt32(const char* name, int32 value);
	status_t AddInt64(const char* name, int64 value);
	status_t AddBool(const char* name, bool value);
	status_t AddFloat(const char* name, float value);
	status_t AddDouble(const char* name, double value);
	status_t AddString(const char* name, const char* string);
	status_t AddString(const char* name, const BString& string);
	status_t AddPointer(const char* name, const void* pointer);
	status_t AddRef(const char* name, const entry_ref* ref);
	// Points and rectangles: B_POINT_TYPE, B_RECT_TYPE.
	status_t AddPoint(const char* name, BPoint point);
	status_t AddRect(const char* name, BRect rect);

	status_t RemoveData(const char* name, int32 index = 0);
	status_t RemoveName(const char* name);

	status_t FindData(const char* name, type_code type, const void** data,
		ssize_t* numBytes) const;
	status_t FindData(const char* name, type_code type, int32 index,
		const void** data, ssize_t* numBytes) const;
	status_t FindInt8(const char* name, int8* value) const;
	status_t FindInt8(const char* name, int32 index, int8* value) const;
	status_t FindInt16(const char* name, int16* value) const;
	status_t FindInt16(const char* name, int32 index, int16* value) const;
	status_t FindInt32(const char* name, int32* value) const;
	status_t FindInt32(const char* name, int32 index, int32* value) const;
	status_t FindInt64(const char* name, int64* value) const;
	status_t FindInt64(const char* name, int32 index, int64* value) const;
	status_t FindBool(const char* name, bool* value) const;
	status_t FindBool(const char* name, int32 index, bool* value) const;
	status_t FindFloat(const char* name, float* value) const;
	status_t FindFloat(const char* name, int32 index, float* value) const;
	status_t FindDouble(const char* name, double* value) const;
	status_t FindDouble(const char* name, int32 index, double* value) const;
	status_t FindString(const char* name, const char** string) const;
	status_t FindString(const char* name, int32 index,
		const char** string) const;
	status_t FindString(const char* name, BString* string) const;
	status_t FindString(const char* name, int32 index, BString* string) const;
	status_t FindPointer(const char* name, void** pointer) const;
	status_t FindPointer(const char* name, int32 index, void** pointer) const;
	status_t FindRef(const char* name, entry_ref* ref) const;
	status_t FindRef(const char* name, int32 index, entry_ref* ref) const;
	status_t FindPoint(const char* name, BPoint* point) const;
	status_t FindPoint(const char* name, int32 index, BPoint* point) const;
	status_t FindRect(const char* name, BRect* rect) const;
	status_t FindRect(const char* name, int32 index, BRect* rect) const;

	// The Find result, or the default when the item is missing or unusable.
	int32 GetInt32(const char* name, int32 defaultValue) const;
	bool GetBool(const char* name, bool defaultValue) const;
	const char* GetString(const char* name,
		const char* defaultValue = NULL) const;

	status_t ReplaceData(const char* name, type_code type, const void* data,
		ssize_t numBytes);
	status_t ReplaceData(const char* name, type_code type, int32 index,
		const void* data, ssize_t numBytes);
	status_t ReplaceInt8(const char* name, int8 value);
	status_t ReplaceInt8(const char* name, int32 index, int8 value);
	status_t ReplaceInt16(const char* name, int16 value);
	status_t ReplaceInt16(const char* name, int32 index, int16 value);
	status_t ReplaceInt32(const char* name, int32 value);
	status_t ReplaceInt32(const char* name, int32 index, int32 value);
	status_t ReplaceInt64(const char* name, int64 value);
	status_t ReplaceInt64(const char* name, int32 index, int64 value);
	status_t ReplaceBool(const char* name, bool value);
	status_t ReplaceBool(const char* name, int32 index, bool value);
	status_t ReplaceFloat(const char* name, float value);
	status_t ReplaceFloat(const char* name, int32 index, float value);
	status_t ReplaceDouble(const char* name, double value);
	status_t ReplaceDouble(const char* name, int32 index, double value);
	status_t ReplaceString(const char* name, const char* string);
	status_t ReplaceString(const char* name, int32 index, const char* string);
	status_t ReplaceString(const char* name, const BString& string);
	status_t ReplaceString(const char* name, int32 index,
		const BString& string);
	status_t ReplacePointer(const char* name, const void* pointer);
	status_t ReplacePointer(const char* name, int32 index, const void* pointer);
	status_t ReplacePoint(const char* name, BPoint point);
	status_t ReplacePoint(const char* name, int32 index, BPoint point);
	status_t ReplaceRect(const char* name, BRect rect);
	status_t ReplaceRect(const char* name, int32 index, BRect rect);

	bool HasData(const char* name, type_code type, int32 index = 0) const;
	bool HasInt8(const char* name, int32 index = 0) const;
	bool HasInt16(const char* name, int32 index = 0) const;
	bool HasInt32(const char* name, int32 index = 0) const;
	bool HasInt64(const char* name, int32 index = 0) const;
	bool HasBool(const char* name, int32 index = 0) const;
	bool HasFloat(const char* name, int32 index = 0) const;
	bool HasDouble(const char* name, int32 index = 0) const;
	bool HasString(const char* name, int32 index = 0) const;
	bool HasPointer(const char* name, int32 index = 0) const;
	bool HasRef(const char* name, int32 index = 0) const;
	bool HasPoint(const char* name, int32 index = 0) const;
	bool HasRect(const char* name, int32 index = 0) const;

	// True once the message went through a looper's queue.
	bool WasDelivered() const;
	bool IsSourceRemote() const;
	bool WasDropped() const;
	// Where replies go: the replyTo given when it was posted or sent.
	BMessenger ReturnAddress() const;
	status_t SendReply(uint32 command);
	status_t SendReply(BMessage* reply);

	uint32 what;

private:
	friend class BLooper;
	friend class BMessenger;
	friend class MessageQueue;

	struct Field {
		uint8* fData;
		uint32 fSize;
		uint32 fCapacity;
		type_code fType;
		int32 fCount;
		uint32 fItemSize;
		uint16 fNameLength;
		bool fFixedSize;
	};

	enum {
		kInlineFields = 2
	};

	enum {
		kFlagDelivered = 0x1,
		kFlagPreferred = 0x2,
		kFlagMarker = 0x4
	};

	void InitEmpty();
	status_t CopyFrom(const BMessage& other);
	void FreeFields();

	Field* FindField(const char* name) const;
	Field* CreateField(const char* name, size_t nameLength, type_code type,
		bool fixedSize, uint32 itemSize, uint32 countHint, uint32 firstSize);
	bool GrowField(Field* field, uint64 needed);
	void DeleteField(Field* field);
	status_t ReserveItem(const char* name, type_code type, ssize_t numBytes,
		bool isFixedSize, int32 count, void** item);
	status_t LocateItem(const char* name, type_code type, int32 index,
		Field** field, uint32* offset, uint32* size) const;

	// The typed families, over a trait that gives each type its code.
	template<typename T>
	status_t AddValue(const char* name, T value);
	template<typename T>
	status_t FindValue(const char* name, int32 index, T* value) const;
	template<typename T>
	status_t ReplaceValue(const char* name, int32 index, T value);

	Field fInlineFields[kInlineFields];
	Field* fFields;
	int32 fFieldCount;
	int32 fFieldCapacity;

	// Queue state, owned by the looper the message is posted to.
	struct QueueLink {
		std::atomic<QueueLink*> fNext;
		BMessage* fMessage;
	};

	QueueLink fQueueLink;
	BHandler* fTarget;
	uint32 fTargetToken;
	uint32 fFlags;
	status_t fInitStatus;
	BMessenger fReplyTo;
};

#endif
