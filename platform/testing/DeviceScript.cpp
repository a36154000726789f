/*
 * Records what a scripted device is to do and hands it back through plain getters; nothing is
 * played here. The setters return the script so that a test can chain them. Read steps are kept in
 * the order of the calls, while the end mode and the answers are single values that a later call
 * replaces. Setters that take an error swap a value that isn't negative for a default error.
 */
#include <DeviceScript.h>

DeviceScript::DeviceScript() :
	fEnd(END_BLOCK),
	fEndError(B_IO_ERROR),
	fReadyAnswer(1),
	fReadyError(B_OK),
	fOpenError(B_OK),
	fDroppedAnswer(0),
	fDroppedError(B_OK)
{
}


// Copies the bytes, so the caller's buffer may go away afterwards.
DeviceScript&
DeviceScript::Frame(const void* data, size_t size)
{
	const uint8* bytes = static_cast<const uint8*>(data);
	return Frame(std::vector<uint8>(bytes, bytes + size));
}


DeviceScript&
DeviceScript::Frame(const std::vector<uint8>& bytes)
{
	fSteps.push_back(Step{bytes, B_OK});
	return *this;
}


DeviceScript&
DeviceScript::EmptyRead()
{
	fSteps.push_back(Step{{}, B_OK});
	return *this;
}


DeviceScript&
DeviceScript::ReadError(status_t error)
{
	// ReadError(0) stores B_IO_ERROR, because a step with B_OK and no bytes is an empty read.
	fSteps.push_back(Step{{}, error < 0 ? error : B_IO_ERROR});
	return *this;
}


DeviceScript&
DeviceScript::ThenBlock()
{
	fEnd = END_BLOCK;
	return *this;
}


DeviceScript&
DeviceScript::ThenFail(status_t error)
{
	fEnd = END_FAIL;
	fEndError = error < 0 ? error : B_IO_ERROR;
	return *this;
}


DeviceScript&
DeviceScript::ThenRepeat()
{
	fEnd = END_REPEAT;
	return *this;
}


DeviceScript&
DeviceScript::Answer(int32 value)
{
	fReadyAnswer = value;
	// Clears an earlier FailReadyRequest, so the last call decides.
	fReadyError = B_OK;
	return *this;
}


DeviceScript&
DeviceScript::FailReadyRequest(status_t error)
{
	fReadyError = error < 0 ? error : B_DEV_INVALID_IOCTL;
	return *this;
}


DeviceScript&
DeviceScript::FailOpen(status_t error)
{
	fOpenError = error < 0 ? error : B_PERMISSION_DENIED;
	return *this;
}


DeviceScript&
DeviceScript::Dropped(uint64 count)
{
	fDroppedAnswer = count;
	fDroppedError = B_OK;
	return *this;
}


DeviceScript&
DeviceScript::FailDroppedRequest(status_t error)
{
	fDroppedError = error < 0 ? error : B_DEV_INVALID_IOCTL;
	return *this;
}


const std::vector<DeviceScript::Step>&
DeviceScript::Steps() const
{
	return fSteps;
}


DeviceScript::End
DeviceScript::EndMode() const
{
	return fEnd;
}


status_t
DeviceScript::EndError() const
{
	return fEndError;
}


int32
DeviceScript::ReadyAnswer() const
{
	return fReadyAnswer;
}


status_t
DeviceScript::ReadyError() const
{
	return fReadyError;
}


status_t
DeviceScript::OpenError() const
{
	return fOpenError;
}


uint64
DeviceScript::DroppedAnswer() const
{
	return fDroppedAnswer;
}


status_t
DeviceScript::DroppedError() const
{
	return fDroppedError;
}
