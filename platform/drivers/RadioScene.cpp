/*
 * Generates a repeatable stream of simulated 802.11 frames in air-time order: access points,
 * stations, a bridge link, an ad hoc pair and odd or cut-off frames. The constructor fills a queue
 * of events; running an event emits frames into a second queue and schedules its own successor, so
 * the stream does not end. Peek runs events until the earliest frame is settled, stamps its
 * sequence number and holds it until Pop. All randomness comes from one generator state, so
 * adding, dropping or reordering a draw changes what follows for the same seed.
 */
#include "RadioScene.h"

#include <algorithm>
#include <cstring>

namespace {

const std::array<uint8, 6> kBroadcast = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff};

const char* const kNetworkNames[] = {
	"Harbourside",
	"Lantern",
	"Orchard-Guest",
	"Meridian",
	"Cobalt-5G",
	"Birchwood",
	"Atrium",
	"Foxglove",
	"Kiln-Lab",
	"Tidewater",
	"Juniper",
	"Quarry-Office",
};

// One byte each, so sizeof gives the number of channels. Those above 14 are in the 5 GHz band.
const uint8 kChannels[] = {1, 6, 11, 36, 44, 149, 3, 9};

// Frame control, first byte: subtype << 4 | type << 2.
enum {
	// For example, RTS is subtype 11 of type 1 (control): 11 << 4 | 1 << 2 = 0xb4.
	FC_ASSOC_REQUEST = 0x00,
	FC_ASSOC_RESPONSE = 0x10,
	FC_PROBE_REQUEST = 0x40,
	FC_PROBE_RESPONSE = 0x50,
	FC_BEACON = 0x80,
	FC_DISASSOC = 0xa0,
	FC_AUTH = 0xb0,
	FC_DEAUTH = 0xc0,
	FC_PS_POLL = 0xa4,
	FC_RTS = 0xb4,
	FC_CTS = 0xc4,
	FC_ACK = 0xd4,
	FC_DATA = 0x08,
	FC_NULL = 0x48,
	FC_QOS_DATA = 0x88,
	FC_QOS_NULL = 0xc8,
	FC_RESERVED_TYPE = 0x0c,
};

enum {
	// Flags of the second frame control byte. Both DS bits together mark a four-address frame.
	TO_DS = 0x01,
	FROM_DS = 0x02,
	RETRY = 0x08,
	POWER_MANAGEMENT = 0x10,
};

// In microseconds: the gap before an answer, and one fixed length charged alike for RTS, CTS, ACK
// and PS-Poll.
const bigtime_t kSifs = 16;
const bigtime_t kControlAirtime = 28;

// 24 Mbit/s is 3 bytes per microsecond, so a 300-byte frame takes 20 + 100 = 120 microseconds.
bigtime_t
Airtime(size_t bytes)
{
	// OFDM preamble plus the bytes at 24 Mbit/s, a typical mix of rates.
	return 20 + static_cast<bigtime_t>(bytes) / 3;
}


// For 802.11 fields, which go low byte first: 100 becomes 64 00 in hex. IP, UDP and ARP fields go
// through AddBe16.
void
AddLe16(std::vector<uint8>& frame, uint16 value)
{
	frame.push_back(value & 0xff);
	frame.push_back(value >> 8);
}


void
AddBe16(std::vector<uint8>& frame, uint16 value)
{
	frame.push_back(value >> 8);
	frame.push_back(value & 0xff);
}


void
AddBytes(std::vector<uint8>& frame, const uint8* bytes, size_t count)
{
	frame.insert(frame.end(), bytes, bytes + count);
}


// An information element: id, length, content. The length is one byte, so count must not exceed
// 255; a count of 0 writes just the two leading bytes.
void
AddElement(std::vector<uint8>& frame, uint8 id, const uint8* bytes,
	size_t count)
{
	frame.push_back(id);
	frame.push_back(static_cast<uint8>(count));
	AddBytes(frame, bytes, count);
}


// A QoS data or null frame's control field: the traffic identifier, no
// flags.
void
AddQosControl(std::vector<uint8>& frame, uint32 tid)
{
	frame.push_back(static_cast<uint8>(tid));
	frame.push_back(0);
}


// Open system authentication, sequence 1 asking and 2 answering, success.
void
AddAuthentication(std::vector<uint8>& frame, uint16 sequence)
{
	AddLe16(frame, 0);
	AddLe16(frame, sequence);
	AddLe16(frame, 0);
}

}


// The queue's top is the element that compares greatest, so treating later as greater puts the
// earliest event there. Equal times fall back to the order of scheduling, which keeps the scene
// repeatable.
bool
RadioScene::LaterEvent::operator()(const Event& a, const Event& b) const
{
	if (a.fTime != b.fTime)
		return a.fTime > b.fTime;
	return a.fOrder > b.fOrder;
}


bool
RadioScene::LaterFrame::operator()(const Pending& a, const Pending& b) const
{
	if (a.fFrame.fTime != b.fFrame.fTime)
		return a.fFrame.fTime > b.fFrame.fTime;
	return a.fOrder > b.fOrder;
}


RadioScene::RadioScene(uint32 seed) :
	fState(0x9e3779b97f4a7c15ULL * (seed + 1)),
	fOrder(0),
	fOddCount(0),
	fHasNext(false)
{
	const uint32 nameCount = sizeof(kNetworkNames) / sizeof(kNetworkNames[0]);
	const uint32 apCount = 3 + Between(0, 1);
	const uint32 firstName = Between(0, nameCount - 1);
	const uint32 firstChannel = Between(0, sizeof(kChannels) - 1);
	for (uint32 i = 0; i < apCount; i++) {
		AccessPoint ap;
		ap.fBssid = MakeAddress(0xa0, i);
		ap.fGateway = MakeAddress(0xc0, i);
		// Stepping by 5 through 12 names repeats none among four access points: from 10 the
		// indices are 10, 3, 8, 1.
		ap.fSsid = kNetworkNames[(firstName + i * 5) % nameCount];
		ap.fChannel = kChannels[(firstChannel + i) % sizeof(kChannels)];
		// At most 10 + 3 + 16 * 7 = 125, which stays clear of subnets 200 and 254 used by the
		// bridge and ad hoc frames. Two access points never share a subnet, as i stays below the
		// step of 16.
		ap.fSubnet = static_cast<uint8>(10 + i + 16 * Between(0, 7));
		// Gives each access point a clock of its own, up to 4000 seconds ahead of scene time.
		ap.fTsfOffset = static_cast<bigtime_t>(Random() % 4000000000ULL);
		ap.fBeacons = 0;
		fAccessPoints.push_back(ap);
		Schedule(1000 + i * 23117 + Between(0, 20000), kBeacon, i);
	}

	const uint32 stationCount = 6 + Between(0, 3);
	for (uint32 i = 0; i < stationCount; i++) {
		Station station;
		station.fAddress = MakeAddress(0x50, i);
		station.fAccessPoint = i % apCount;
		station.fState = kScanning;
		station.fAid = 0;
		// Host 1 is the gateway. The numbers follow the station, not the network, so stations that
		// move to the same network still differ.
		station.fHost = static_cast<uint8>(20 + i);
		// Stations 0, 3, 6 and so on send plain data frames without a QoS field.
		station.fQos = (i % 3) != 0;
		station.fDozing = false;
		station.fRemaining = 0;
		fStations.push_back(station);
		Schedule(5000 + i * 37000 + Between(0, 30000), kStation, i);
	}

	for (uint32 i = 0; i < 2; i++) {
		fWdsHosts[i] = MakeAddress(0xd0, i);
		fAdHoc[i] = MakeAddress(0x70, i);
	}
	fAdHocBssid = MakeAddress(0x72, 0);

	Schedule(40000, kWds, 0);
	Schedule(15000, kAdHoc, 0);
	Schedule(1200000 + Between(0, 500000), kOdd, 0);
}


const RadioScene::Frame&
RadioScene::Peek()
{
	if (fHasNext)
		return fNext;

	// Every event emits frames no earlier than its own time, so the first
	// pending frame is final once no event is due before it.
	while (
		fFrames.empty() || fEvents.top().fTime <= fFrames.top().fFrame.fTime) {
		// A copy, because pop() destroys the element and Run pushes new events. The queue cannot
		// be empty here, since each event schedules a successor.
		Event event = fEvents.top();
		fEvents.pop();
		Run(event);
	}
	// top() is const, hence the cast. The move empties only the frame's bytes; the time and order
	// that the queue compares keep their values.
	fNext = std::move(const_cast<Pending&>(fFrames.top()).fFrame);
	fFrames.pop();
	fHasNext = true;
	StampSequence(fNext.fData);
	return fNext;
}


void
RadioScene::Pop()
{
	// Without a frame held by an earlier Peek, this fetches one first, so each Pop discards
	// exactly one frame.
	Peek();
	fHasNext = false;
}


void
RadioScene::StampSequence(std::vector<uint8>& frame)
{
	// Numbered in air-time order per transmitter, so they increase even
	// where exchanges generated earlier end later. A retry repeats the
	// number of the frame it retransmits.
	if (frame.size() < 24)
		return;
	// Only management (0) and data (2) frames have a sequence field. OddStep's reserved-type frame
	// is 24 bytes long, passes the size test and is stopped here.
	uint8 type = (frame[0] >> 2) & 0x03;
	if (type != 0 && type != 2)
		return;
	Address transmitter;
	memcpy(transmitter.data(), &frame[10], 6);
	auto found = fSequences.find(transmitter);
	if (found == fSequences.end()) {
		// A transmitter's first frame carries this number, derived from its address; later ones
		// count up from it and wrap from 4095 to 0.
		uint16 first = static_cast<uint16>(
			((transmitter[4] << 4) ^ (transmitter[5] * 37u)) & 0x0fff);
		found = fSequences.emplace(transmitter, first).first;
	} else if ((frame[1] & RETRY) == 0)
		found->second = (found->second + 1) & 0x0fff;
	// The number fills the upper 12 bits of a little-endian field, above a fragment number of 0:
	// 0x123 is stored as 30 12.
	frame[22] = static_cast<uint8>(found->second << 4);
	frame[23] = static_cast<uint8>(found->second >> 4);
}


uint64
RadioScene::Random()
{
	// splitmix64: fully specified, so every build gives the same scene.
	uint64 z = (fState += 0x9e3779b97f4a7c15ULL);
	z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
	z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
	return z ^ (z >> 31);
}


uint32
RadioScene::Between(uint32 low, uint32 high)
{
	// Both ends are included, and low must not exceed high. The 64-bit sum keeps the width of the
	// full 32-bit range from wrapping to 0. One draw is used even when low equals high.
	return low + static_cast<uint32>(Random() % (uint64(high) - low + 1));
}


RadioScene::Address
RadioScene::MakeAddress(uint8 kind, uint32 index)
{
	// Locally administered unicast addresses, distinct per kind and index.
	uint64 random = Random();
	Address address;
	// Clears bit 0 and sets bit 1, so 0xff becomes 0xfe. Header takes a set bit 0 for a group
	// address and would give such frames no duration.
	address[0] = static_cast<uint8>((random & 0xfc) | 0x02);
	address[1] = static_cast<uint8>(random >> 8);
	address[2] = static_cast<uint8>(random >> 16);
	address[3] = kind;
	address[4] = static_cast<uint8>(random >> 24);
	address[5] = static_cast<uint8>(index);
	return address;
}


void
RadioScene::Schedule(bigtime_t time, EventKind kind, uint32 index)
{
	// Events and frames share this counter; only its order within one queue matters.
	fEvents.push(Event{time, fOrder++, kind, index});
}


void
RadioScene::Run(const Event& event)
{
	switch (event.fKind) {
		case kBeacon:
			Beacon(event.fTime, event.fIndex);
			break;
		case kStation:
			StationStep(event.fTime, event.fIndex);
			break;
		case kWds:
			WdsStep(event.fTime);
			break;
		case kAdHoc:
			AdHocStep(event.fTime);
			break;
		case kOdd:
			OddStep(event.fTime);
			break;
	}
}


// Frames may be emitted ahead of time and out of order, as the queue sorts them. The time must not
// lie before the running event's, or Peek could already have handed out a later frame.
void
RadioScene::Emit(bigtime_t time, std::vector<uint8>&& data)
{
	fFrames.push(Pending{Frame{time, std::move(data)}, fOrder++});
}


void
RadioScene::Beacon(bigtime_t time, uint32 index)
{
	AccessPoint& ap = fAccessPoints[index];
	std::vector<uint8> frame = Header(FC_BEACON, 0, kBroadcast, ap.fBssid,
		&ap.fBssid);
	AddNetworkElements(frame, ap, time, true);
	Emit(time, std::move(frame));
	ap.fBeacons++;
	Schedule(time + kBeaconInterval, kBeacon, index);
}


// A station goes from scanning through authenticating and associating to associated, then away and
// back to scanning. Each step emits its whole exchange at once and returns the time at which the
// next step is due.
void
RadioScene::StationStep(bigtime_t time, uint32 index)
{
	Station& station = fStations[index];
	bigtime_t next = time;
	switch (station.fState) {
		case kScanning:
			next = Scan(time, station);
			break;
		case kAuthenticating:
			next = Authenticate(time, station);
			break;
		case kAssociating:
			next = Associate(time, station, index);
			break;
		case kAssociated:
			// fRemaining is the number of traffic steps left before the station leaves, set by
			// Associate.
			next = station.fRemaining == 0 ? Leave(time, station)
										   : Converse(time, station);
			break;
		case kAway:
			next = ComeBack(time, station);
			break;
	}
	Schedule(next, kStation, index);
}


bigtime_t
RadioScene::Scan(bigtime_t time, Station& station)
{
	// A wildcard or a directed probe; every access point answers the
	// wildcard, only the wanted one the directed probe.
	const AccessPoint& wanted = fAccessPoints[station.fAccessPoint];
	bool directed = Between(0, 2) == 0;
	std::vector<uint8> probe = Header(FC_PROBE_REQUEST, 0, kBroadcast,
		station.fAddress, &kBroadcast);
	if (directed)
		AddSsid(probe, wanted);
	else
		AddElement(probe, 0, nullptr, 0);
	AddRates(probe, 1, true);
	// Taken before the move below empties the vector.
	size_t probeSize = probe.size();
	Emit(time, std::move(probe));
	bigtime_t next = time + Airtime(probeSize) + 300;
	for (uint32 i = 0; i < fAccessPoints.size(); i++) {
		if (directed && i != station.fAccessPoint)
			continue;
		const AccessPoint& answering = fAccessPoints[i];
		std::vector<uint8> response = Header(FC_PROBE_RESPONSE, 0,
			station.fAddress, answering.fBssid, &answering.fBssid);
		// The stamp and the sending time must agree, so both use next before it is advanced.
		AddNetworkElements(response, answering, next, false);
		next = SendAcked(next, std::move(response)) + Between(50, 400);
	}
	station.fState = kAuthenticating;
	return next + Between(2000, 9000);
}


bigtime_t
RadioScene::Authenticate(bigtime_t time, Station& station)
{
	// Open system: the station's request, the access point's answer.
	const AccessPoint& ap = fAccessPoints[station.fAccessPoint];
	std::vector<uint8> request = Header(FC_AUTH, 0, ap.fBssid, station.fAddress,
		&ap.fBssid);
	AddAuthentication(request, 1);
	bigtime_t next = SendAcked(time, std::move(request)) + 200;
	std::vector<uint8> response = Header(FC_AUTH, 0, station.fAddress,
		ap.fBssid, &ap.fBssid);
	AddAuthentication(response, 2);
	next = SendAcked(next, std::move(response));
	station.fState = kAssociating;
	return next + Between(300, 2000);
}


bigtime_t
RadioScene::Associate(bigtime_t time, Station& station, uint32 index)
{
	const AccessPoint& ap = fAccessPoints[station.fAccessPoint];
	std::vector<uint8> request = Header(FC_ASSOC_REQUEST, 0, ap.fBssid,
		station.fAddress, &ap.fBssid);
	AddLe16(request, Capability(ap));
	AddLe16(request, 10);
	AddSsid(request, ap);
	AddRates(request, ap.fChannel, true);
	bigtime_t next = SendAcked(time, std::move(request)) + 300;

	// Association ids run from 1 to 2007; the station at index 0 gets 1.
	station.fAid = static_cast<uint16>(1 + (index % 2007));
	std::vector<uint8> response = Header(FC_ASSOC_RESPONSE, 0, station.fAddress,
		ap.fBssid, &ap.fBssid);
	AddLe16(response, Capability(ap));
	AddLe16(response, 0);
	// The two top bits of this field are set on the air: id 1 is sent as 0xc001.
	AddLe16(response, 0xc000 | station.fAid);
	AddRates(response, ap.fChannel, true);
	next = SendAcked(next, std::move(response));
	station.fState = kAssociated;
	station.fDozing = false;
	station.fRemaining = Between(150, 500);
	return next + Between(1000, 5000);
}


bigtime_t
RadioScene::Converse(bigtime_t time, Station& station)
{
	// StationStep comes here only while the count is above 0, so it cannot wrap.
	station.fRemaining--;
	// Two statements: the order of the draws is part of the scene.
	bigtime_t next = StationTraffic(time, station);
	return next + Between(2000, 24000);
}


bigtime_t
RadioScene::Leave(bigtime_t time, Station& station)
{
	// By deauthentication or disassociation.
	const AccessPoint& ap = fAccessPoints[station.fAccessPoint];
	bool deauth = Between(0, 1) == 0;
	std::vector<uint8> frame = Header(deauth ? FC_DEAUTH : FC_DISASSOC, 0,
		ap.fBssid, station.fAddress, &ap.fBssid);
	// Both reason codes say that the station is leaving: 3 belongs to deauthentication, 8 to
	// disassociation.
	AddLe16(frame, deauth ? 3 : 8);
	bigtime_t next = SendAcked(time, std::move(frame));
	station.fState = kAway;
	return next + Between(300000, 1500000);
}


// One return in three draws a network afresh, possibly the same one; the second draw is made only
// then.
bigtime_t
RadioScene::ComeBack(bigtime_t time, Station& station)
{
	// Perhaps to another network.
	if (Between(0, 2) == 0)
		station.fAccessPoint = Between(0, fAccessPoints.size() - 1);
	station.fState = kScanning;
	return time + Between(1000, 10000);
}


bigtime_t
RadioScene::StationTraffic(bigtime_t time, Station& station)
{
	// Shares out of 100: 32 up, 38 down, 6 ARP, 10 doze changes, 8 polls, 6 chats.
	uint32 pick = Between(0, 99);
	if (pick < 32)
		return SendUp(time, station);
	if (pick < 70)
		return SendDown(time, station);
	if (pick < 76)
		return AskForGateway(time, station);
	if (pick < 86)
		return ToggleDozing(time, station);
	if (pick < 94)
		return PollBuffered(time, station);
	return Chat(time, station);
}


bigtime_t
RadioScene::SendUp(bigtime_t time, const Station& station)
{
	// To the gateway, large ones protected by RTS/CTS, now and then sent
	// twice as a retry.
	const AccessPoint& ap = fAccessPoints[station.fAccessPoint];
	// One in four is large. The largest, 1464 bytes, makes 1500 with 28 bytes of IP and UDP
	// headers and 8 of LLC/SNAP.
	size_t payload = Between(0, 3) == 0 ? Between(900, 1464) : Between(18, 400);
	std::vector<uint8> frame = GatewayData(station, TO_DS, kBulk);
	AddUdp(frame, ap.fSubnet, station.fHost, 1,
		static_cast<uint16>(52000 + station.fHost), 41000, payload);
	bigtime_t at = time;
	if (payload > 1000 && Between(0, 1) == 0)
		at = ReserveMedium(at, station, frame.size());
	if (Between(0, 9) == 0) {
		// The first attempt goes out as a copy and gets no ACK. The original follows with the
		// retry flag, which makes StampSequence repeat the number.
		std::vector<uint8> lost = frame;
		Emit(at, std::move(lost));
		at += Airtime(frame.size()) + 60;
		frame[1] |= RETRY;
	}
	return SendAcked(at, std::move(frame));
}


bigtime_t
RadioScene::ReserveMedium(bigtime_t time, const Station& station,
	size_t frameSize)
{
	// RTS from the station, CTS back to it; both reserve the medium for
	// the rest of the exchange.
	const AccessPoint& ap = fAccessPoints[station.fAccessPoint];
	std::vector<uint8> rts = Header(FC_RTS, 0, ap.fBssid, station.fAddress,
		nullptr);
	// What follows the RTS: CTS, data and ACK with a gap before each. A 1200-byte frame gives 48 +
	// 28 + 420 + 28 = 524 microseconds.
	bigtime_t reserve = 3 * kSifs + kControlAirtime + Airtime(frameSize)
		+ kControlAirtime;
	// Replaces the duration Header wrote, which covers only an ACK.
	rts[2] = reserve & 0xff;
	rts[3] = reserve >> 8;
	Emit(time, std::move(rts));
	time += kControlAirtime + kSifs;
	std::vector<uint8> cts;
	cts.push_back(FC_CTS);
	cts.push_back(0);
	// The CTS announces what is left after the gap and itself: 524 - 16 - 28 = 480.
	AddLe16(cts, static_cast<uint16>(reserve - kSifs - kControlAirtime));
	AddBytes(cts, station.fAddress.data(), 6);
	Emit(time, std::move(cts));
	return time + kControlAirtime + kSifs;
}


bigtime_t
RadioScene::SendDown(bigtime_t time, const Station& station)
{
	const AccessPoint& ap = fAccessPoints[station.fAccessPoint];
	size_t payload = Between(0, 1) == 0 ? Between(1000, 1464)
										: Between(20, 600);
	std::vector<uint8> frame = GatewayData(station, FROM_DS, kBulk);
	AddUdp(frame, ap.fSubnet, 1, station.fHost, 41000,
		static_cast<uint16>(52000 + station.fHost), payload);
	return SendAcked(time, std::move(frame));
}


bigtime_t
RadioScene::AskForGateway(bigtime_t time, const Station& station)
{
	// Who has the gateway? Up as a broadcast, relayed by the access point,
	// answered by the gateway through it.
	const AccessPoint& ap = fAccessPoints[station.fAccessPoint];
	std::vector<uint8> request = Header(FC_DATA, TO_DS, ap.fBssid,
		station.fAddress, &kBroadcast);
	// Operation 1 asks for host 1. The target's hardware address is what is being asked for, so it
	// is left zero.
	AddArp(request, 1, station.fAddress, ap.fSubnet, station.fHost, Address{},
		1);
	// Copied before SendAcked moves the request away; the ARP content is relayed unchanged.
	std::vector<uint8> relay = request;
	bigtime_t at = SendAcked(time, std::move(request));
	relay[1] = FROM_DS;
	// From the access point the addresses are receiver, BSSID and original sender, the last so
	// that the gateway's answer can find the station.
	memcpy(&relay[4], kBroadcast.data(), 6);
	memcpy(&relay[10], ap.fBssid.data(), 6);
	memcpy(&relay[16], station.fAddress.data(), 6);
	size_t relaySize = relay.size();
	// Nobody acknowledges a broadcast, hence Emit and not SendAcked.
	Emit(at + 100, std::move(relay));
	at += 100 + Airtime(relaySize) + 400;
	std::vector<uint8> reply = Header(FC_DATA, FROM_DS, station.fAddress,
		ap.fBssid, &ap.fGateway);
	AddArp(reply, 2, ap.fGateway, ap.fSubnet, 1, station.fAddress,
		station.fHost);
	return SendAcked(at, std::move(reply));
}


bigtime_t
RadioScene::ToggleDozing(bigtime_t time, Station& station)
{
	// Going to sleep or waking up, told by a null function frame.
	const AccessPoint& ap = fAccessPoints[station.fAccessPoint];
	// Flipped before the frame is built, so its power management bit announces the new state.
	station.fDozing = !station.fDozing;
	uint8 control = station.fQos && Between(0, 1) == 0 ? FC_QOS_NULL : FC_NULL;
	std::vector<uint8> frame = Header(control,
		TO_DS | (station.fDozing ? POWER_MANAGEMENT : 0), ap.fBssid,
		station.fAddress, &ap.fBssid);
	if (control == FC_QOS_NULL)
		AddQosControl(frame, 0);
	return SendAcked(time, std::move(frame));
}


bigtime_t
RadioScene::PollBuffered(bigtime_t time, const Station& station)
{
	// A dozing station fetches what the access point kept for it.
	const AccessPoint& ap = fAccessPoints[station.fAccessPoint];
	std::vector<uint8> poll;
	poll.push_back(FC_PS_POLL);
	poll.push_back(station.fDozing ? POWER_MANAGEMENT : 0);
	// A PS-Poll carries the association id where other frames have their duration.
	AddLe16(poll, 0xc000 | station.fAid);
	AddBytes(poll, ap.fBssid.data(), 6);
	AddBytes(poll, station.fAddress.data(), 6);
	Emit(time, std::move(poll));
	bigtime_t at = time + kControlAirtime + kSifs;
	std::vector<uint8> frame = Header(FC_DATA, FROM_DS, station.fAddress,
		ap.fBssid, &ap.fGateway);
	AddUdp(frame, ap.fSubnet, 1, station.fHost, 41000,
		static_cast<uint16>(52000 + station.fHost), Between(40, 300));
	return SendAcked(at, std::move(frame));
}


bigtime_t
RadioScene::Chat(bigtime_t time, const Station& station)
{
	// Small frames both ways.
	const AccessPoint& ap = fAccessPoints[station.fAccessPoint];
	bigtime_t at = time;
	for (uint32 i = 0; i < 3; i++) {
		std::vector<uint8> up = GatewayData(station, TO_DS, kVoice);
		AddUdp(up, ap.fSubnet, station.fHost, 1, 41000, 41000, Between(14, 60));
		at = SendAcked(at, std::move(up)) + 200;
		std::vector<uint8> down = GatewayData(station, FROM_DS, kVoice);
		AddUdp(down, ap.fSubnet, 1, station.fHost, 41000, 41000,
			Between(14, 60));
		at = SendAcked(at, std::move(down)) + 200;
	}
	return at;
}


// The QoS traffic identifier is 6 for voice and 0 or 5 for bulk data; a station without QoS gets
// neither the field nor the draw.
std::vector<uint8>
RadioScene::GatewayData(const Station& station, uint8 direction,
	Priority priority)
{
	// Up (ToDS) from the station or down (FromDS) to it, the gateway beyond
	// the access point either way.
	const AccessPoint& ap = fAccessPoints[station.fAccessPoint];
	const uint8 control = station.fQos ? FC_QOS_DATA : FC_DATA;
	// The address order depends on the direction: BSSID, source, destination going up;
	// destination, BSSID, source coming down.
	std::vector<uint8> frame = direction == TO_DS
		? Header(control, TO_DS, ap.fBssid, station.fAddress, &ap.fGateway)
		: Header(control, FROM_DS, station.fAddress, ap.fBssid, &ap.fGateway);
	if (!station.fQos)
		return frame;
	// Bulk data goes as best effort or video, drawn only for QoS stations.
	AddQosControl(frame, priority == kVoice ? 6 : Between(0, 1) * 5);
	return frame;
}


void
RadioScene::WdsStep(bigtime_t time)
{
	// A four-address bridge link between the first two access points.
	uint32 from = Between(0, 1);
	AccessPoint& sender = fAccessPoints[from];
	AccessPoint& receiver = fAccessPoints[1 - from];
	std::vector<uint8> frame = Header(FC_DATA, TO_DS | FROM_DS, receiver.fBssid,
		sender.fBssid, &fWdsHosts[1 - from]);
	// The fourth address, the original source, comes after the sequence field with which Header
	// ends.
	AddBytes(frame, fWdsHosts[from].data(), 6);
	// The hosts are 2 and 3: from 0 sends 2 to 3, from 1 sends 3 to 2.
	AddUdp(frame, 200, static_cast<uint8>(2 + from),
		static_cast<uint8>(3 - from), 41002, 41002, Between(30, 1200));
	SendAcked(time, std::move(frame));
	Schedule(time + Between(20000, 70000), kWds, 0);
}


void
RadioScene::AdHocStep(bigtime_t time)
{
	uint32 from = Between(0, 1);
	// With neither DS bit set the addresses are destination, source and BSSID.
	std::vector<uint8> frame = Header(FC_DATA, 0, fAdHoc[1 - from],
		fAdHoc[from], &fAdHocBssid);
	AddUdp(frame, 254, static_cast<uint8>(10 + from),
		static_cast<uint8>(11 - from), 41004, 41004, Between(14, 700));
	SendAcked(time, std::move(frame));
	Schedule(time + Between(15000, 60000), kAdHoc, 0);
}


void
RadioScene::OddStep(bigtime_t time)
{
	// What a real radio also picks up: a frame of the reserved type and
	// frames cut short before the end of their header.
	std::vector<uint8> frame;
	switch (fOddCount++ % 3) {
		case 0:
			frame.push_back(FC_RESERVED_TYPE);
			frame.push_back(0);
			AddLe16(frame, 0);
			AddBytes(frame, fStations[0].fAddress.data(), 6);
			AddBytes(frame, fAccessPoints[0].fBssid.data(), 6);
			for (uint32 i = 0; i < 8; i++)
				frame.push_back(static_cast<uint8>(Random()));
			break;
		case 1:
			frame.push_back(FC_DATA);
			frame.push_back(TO_DS);
			AddLe16(frame, 44);
			AddBytes(frame, fAccessPoints[0].fBssid.data(), 6);
			// Cuts the 10 bytes written so far or pads them with zeros. The transmitter's address
			// would need 16 bytes, so it is never complete.
			frame.resize(Between(5, 15));
			break;
		case 2:
			frame.push_back(FC_BEACON);
			frame.push_back(0);
			frame.resize(Between(1, 3));
			break;
	}
	Emit(time, std::move(frame));
	Schedule(time + Between(1500000, 3500000), kOdd, 0);
}


// The frame must hold its second address at offset 10, so at least 16 bytes. Returns the time at
// which the ACK ends.
bigtime_t
RadioScene::SendAcked(bigtime_t time, std::vector<uint8>&& frame)
{
	// The ACK goes back to the frame's transmitter, its second address.
	Address transmitter;
	// Address and airtime are read before Emit takes the bytes away.
	memcpy(transmitter.data(), &frame[10], 6);
	bigtime_t airtime = Airtime(frame.size());
	Emit(time, std::move(frame));
	return SendAck(time + airtime + kSifs, transmitter);
}


bigtime_t
RadioScene::SendAck(bigtime_t time, const Address& receiver)
{
	std::vector<uint8> ack;
	ack.push_back(FC_ACK);
	ack.push_back(0);
	AddLe16(ack, 0);
	AddBytes(ack, receiver.data(), 6);
	Emit(time, std::move(ack));
	return time + kControlAirtime;
}


// Builds a 24-byte header, or with a null a3 stops after the second address at 16 bytes, as an RTS
// does.
std::vector<uint8>
RadioScene::Header(uint8 frameControl, uint8 flags, const Address& a1,
	const Address& a2, const Address* a3)
{
	std::vector<uint8> frame;
	frame.reserve(64);
	frame.push_back(frameControl);
	frame.push_back(flags);
	bool group = (a1[0] & 0x01) != 0;
	// The duration covers the gap and the ACK, 16 + 28 = 44 microseconds; group frames get no ACK
	// and so 0.
	AddLe16(frame, group ? 0 : static_cast<uint16>(kSifs + kControlAirtime));
	AddBytes(frame, a1.data(), 6);
	AddBytes(frame, a2.data(), 6);
	if (a3 == nullptr)
		return frame;
	AddBytes(frame, a3->data(), 6);
	// The sequence number is stamped when the frame goes on the air.
	AddLe16(frame, 0);
	return frame;
}


void
RadioScene::AddNetworkElements(std::vector<uint8>& frame, const AccessPoint& ap,
	bigtime_t time, bool tim)
{
	// The time stamp is the access point's TSF at the frame's own time.
	uint64 stamp = static_cast<uint64>(ap.fTsfOffset + time);
	for (int i = 0; i < 8; i++)
		frame.push_back(static_cast<uint8>(stamp >> (8 * i)));
	AddLe16(frame, 100);
	AddLe16(frame, Capability(ap));
	AddSsid(frame, ap);
	// The extended rates are held back and added last, so that the element ids ascend: 0, 1, 3, 5,
	// 42, 50.
	AddRates(frame, ap.fChannel, false);
	AddElement(frame, 3, &ap.fChannel, 1);
	// The traffic indication map belongs in beacons; probe responses go without it.
	if (tim) {
		const uint8 timBytes[4] = {static_cast<uint8>(ap.fBeacons % 3), 3, 0,
			0};
		AddElement(frame, 5, timBytes, 4);
	}
	if (ap.fChannel <= 14) {
		const uint8 erp = 0;
		AddElement(frame, 42, &erp, 1);
		AddExtendedRates(frame);
	}
}


// 0x0421 is made of 0x0001 for an access point, 0x0020 for short preamble and 0x0400 for short
// slot time.
uint16
RadioScene::Capability(const AccessPoint& ap)
{
	// An access point; on 2.4 GHz also short preamble and short slot time.
	return ap.fChannel > 14 ? 0x0001 : 0x0421;
}


void
RadioScene::AddSsid(std::vector<uint8>& frame, const AccessPoint& ap)
{
	AddElement(frame, 0, reinterpret_cast<const uint8*>(ap.fSsid.data()),
		ap.fSsid.size());
}


void
RadioScene::AddRates(std::vector<uint8>& frame, uint8 channel, bool extended)
{
	if (channel > 14) {
		// Rates count in 500 kbit/s, with the top bit marking a basic rate: 0x8c is 12, so 6
		// Mbit/s and basic. These eight are the whole set, so extended makes no difference here.
		const uint8 rates[] = {0x8c, 0x12, 0x98, 0x24, 0xb0, 0x48, 0x60, 0x6c};
		AddElement(frame, 1, rates, sizeof(rates));
		return;
	}
	// Element 1 holds at most eight rates; the other four of the twelve go into element 50.
	const uint8 rates[] = {0x82, 0x84, 0x8b, 0x96, 0x0c, 0x12, 0x18, 0x24};
	AddElement(frame, 1, rates, sizeof(rates));
	if (extended)
		AddExtendedRates(frame);
}


void
RadioScene::AddExtendedRates(std::vector<uint8>& frame)
{
	const uint8 rates[] = {0x30, 0x48, 0x60, 0x6c};
	AddElement(frame, 50, rates, sizeof(rates));
}


void
RadioScene::AddUdp(std::vector<uint8>& frame, uint8 subnet, uint8 sourceHost,
	uint8 destinationHost, uint16 sourcePort, uint16 destinationPort,
	size_t payload)
{
	// LLC/SNAP header, ending in EtherType 0x0800 for IPv4.
	const uint8 snap[] = {0xaa, 0xaa, 0x03, 0x00, 0x00, 0x00, 0x08, 0x00};
	AddBytes(frame, snap, sizeof(snap));

	size_t ipStart = frame.size();
	uint16 total = static_cast<uint16>(20 + 8 + payload);
	frame.push_back(0x45);
	frame.push_back(0);
	AddBe16(frame, total);
	AddBe16(frame, static_cast<uint16>(Random()));
	AddBe16(frame, 0x4000);
	frame.push_back(64);
	frame.push_back(17);
	// The checksum field must be zero while the header is summed below.
	AddBe16(frame, 0);
	const uint8 source[] = {192, 168, subnet, sourceHost};
	const uint8 destination[] = {192, 168, subnet, destinationHost};
	AddBytes(frame, source, 4);
	AddBytes(frame, destination, 4);
	// Adds the ten big-endian words, folds the carries back in and stores the complement: a sum of
	// 0x2a3f1 folds to 0xa3f3 and is stored as 0x5c0c.
	uint32 sum = 0;
	for (size_t i = 0; i < 20; i += 2)
		sum += (frame[ipStart + i] << 8) | frame[ipStart + i + 1];
	while (sum >> 16)
		sum = (sum & 0xffff) + (sum >> 16);
	frame[ipStart + 10] = static_cast<uint8>(~sum >> 8);
	frame[ipStart + 11] = static_cast<uint8>(~sum);

	AddBe16(frame, sourcePort);
	AddBe16(frame, destinationPort);
	AddBe16(frame, static_cast<uint16>(8 + payload));
	// Over IPv4 a UDP checksum of 0 means that none was computed.
	AddBe16(frame, 0);
	// One draw serves the whole payload: the bytes count up from it and wrap after 255, so the
	// payload's length does not shift later draws.
	uint8 value = static_cast<uint8>(Random());
	for (size_t i = 0; i < payload; i++)
		frame.push_back(static_cast<uint8>(value + i));
}


void
RadioScene::AddArp(std::vector<uint8>& frame, uint16 operation,
	const Address& sender, uint8 subnet, uint8 senderHost,
	const Address& target, uint8 targetHost)
{
	const uint8 snap[] = {0xaa, 0xaa, 0x03, 0x00, 0x00, 0x00, 0x08, 0x06};
	AddBytes(frame, snap, sizeof(snap));
	// Ethernet (1) and IPv4 (0x0800), then their address lengths, 6 and 4.
	AddBe16(frame, 1);
	AddBe16(frame, 0x0800);
	frame.push_back(6);
	frame.push_back(4);
	AddBe16(frame, operation);
	AddBytes(frame, sender.data(), 6);
	const uint8 senderIp[] = {192, 168, subnet, senderHost};
	AddBytes(frame, senderIp, 4);
	AddBytes(frame, target.data(), 6);
	const uint8 targetIp[] = {192, 168, subnet, targetHost};
	AddBytes(frame, targetIp, 4);
}
