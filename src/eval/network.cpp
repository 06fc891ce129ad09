/*
 * Scores a position with a small network whose first layer is kept as running sums of weight rows,
 * once for each colour's perspective. refreshAccumulator builds those sums from a board; after a
 * move, recordLastMoveChanges lists the inputs that flipped and applyInputChanges derives the new
 * sums from the previous ones, so both routes must agree on which inputs are on. networkScore
 * turns the sums into one number for the side to move. Networks come from bytes that readNetwork
 * checks, and chooseNetwork replaces the one in use only after a complete load. Sums made with one
 * network mean nothing to another.
 */
#include "eval/network.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__AVX2__)
#include <immintrin.h>
#endif

#include "position/attacks.h"

namespace {

// --- the inputs of a position and of a move ---------------------------------

// Records one input turned on or off, with its number for each perspective.
struct Inputs {
  InputChanges& changes;
  template <typename Number>
  void set(bool on, Number number) {
    // Takes the next free pair in the list for its direction; the counts must have been zeroed
    // before the first input of a move.
    uint16_t(&slot)[2] = on ? changes.add[changes.added++] : changes.remove[changes.removed++];
    for (Color perspective : kColors) slot[perspective] = uint16_t(number(perspective));
  }
  void piece(Color color, PieceCode piece, Square s, bool on) {
    set(on, [&](Color perspective) { return pieceInput(perspective, color, piece, s); });
  }
  // Each copy of a piece in hand has its own input, so going from 2 to 3 knights turns on input 3
  // and leaves 1 and 2 on. Copies beyond the cap have no input, the same limit refreshAccumulator
  // applies.
  void hand(Color color, PieceCode piece, int count, bool on) {
    if (count <= kHandCap[piece])
      set(on, [&](Color perspective) { return handInput(perspective, color, piece, count); });
  }
  void mark(Color color, Square s, bool on) {
    set(on, [&](Color perspective) { return markInput(perspective, color, s); });
  }
};

// --- arithmetic on the first layer ------------------------------------------

// after = before + the rows added - the rows removed, for one perspective.
void updateValues(const Network& network, const int16_t* before, const uint16_t (*add)[2], int added,
                  const uint16_t (*remove)[2], int removed, Color perspective, int16_t* after) {
#if defined(__AVX2__)
  constexpr int kLanes = 16;
  // Works on 64 values at a time so that each block is loaded and stored once, however many rows
  // change. This needs kNetworkHidden to be a multiple of 64 and 32-byte alignment of both value
  // arrays and of the rows. A block is loaded before it is stored, so before and after may be the
  // same array.
  for (int chunk = 0; chunk < kNetworkHidden; chunk += 4 * kLanes) {
    __m256i v[4];
    for (int k = 0; k < 4; k++) v[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(before + chunk + k * kLanes));
    for (int i = 0; i < added; i++) {
      const int16_t* row = network.featureWeights[add[i][perspective]] + chunk;
      for (int k = 0; k < 4; k++)
        v[k] = _mm256_add_epi16(v[k], _mm256_load_si256(reinterpret_cast<const __m256i*>(row + k * kLanes)));
    }
    for (int i = 0; i < removed; i++) {
      const int16_t* row = network.featureWeights[remove[i][perspective]] + chunk;
      for (int k = 0; k < 4; k++)
        v[k] = _mm256_sub_epi16(v[k], _mm256_load_si256(reinterpret_cast<const __m256i*>(row + k * kLanes)));
    }
    for (int k = 0; k < 4; k++) _mm256_store_si256(reinterpret_cast<__m256i*>(after + chunk + k * kLanes), v[k]);
  }
#else
  // 16-bit sums wrap exactly as the vector instructions' do.
  for (int j = 0; j < kNetworkHidden; j++) {
    int16_t value = before[j];
    for (int i = 0; i < added; i++) value = int16_t(value + network.featureWeights[add[i][perspective]][j]);
    for (int i = 0; i < removed; i++) value = int16_t(value - network.featureWeights[remove[i][perspective]][j]);
    after[j] = value;
  }
#endif
}

// sum over j of clamp(v[j], 0, kQa)^2 * w[j], in units of 1/(kQa * kQa * qb).
int32_t squaredClippedDot(const int16_t* values, const int16_t* weights) {
#if defined(__AVX2__)
  const __m256i zero = _mm256_setzero_si256(), top = _mm256_set1_epi16(kNetworkQa);
  __m256i sum = _mm256_setzero_si256();
  for (int j = 0; j < kNetworkHidden; j += 16) {
    const __m256i v =
        _mm256_min_epi16(_mm256_max_epi16(_mm256_load_si256(reinterpret_cast<const __m256i*>(values + j)), zero), top);
    const __m256i w = _mm256_load_si256(reinterpret_cast<const __m256i*>(weights + j));
    // The clamped value is multiplied by its weight first, keeping the low 16 bits, and madd then
    // multiplies by the value again and adds neighbours into 32 bits: v = 10, w = -3 gives -30,
    // then -300. The bound readNetwork puts on output weights limits that 16-bit product.
    sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_mullo_epi16(v, w), v));
  }
  // Folds eight 32-bit sums to four, two and one; 0x4E swaps the 64-bit halves and 0xB1 the
  // neighbouring lanes.
  const __m128i half = _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
  const __m128i quarter = _mm_add_epi32(half, _mm_shuffle_epi32(half, 0x4E));
  return _mm_cvtsi128_si32(_mm_add_epi32(quarter, _mm_shuffle_epi32(quarter, 0xB1)));
#else
  // The product v * w is taken to 16 bits as the vector multiply does, and the
  // sum wraps as 32-bit vector lanes do, so both paths give the same number.
  uint32_t sum = 0;
  for (int j = 0; j < kNetworkHidden; j++) {
    const int v = std::clamp<int>(values[j], 0, kNetworkQa);
    sum += uint32_t(int32_t(int16_t(v * weights[j])) * v);
  }
  return int32_t(sum);
#endif
}

// --- the file ---------------------------------------------------------------

constexpr uint8_t kMagic[4] = {'T', 'W', 'N', 'N'};
constexpr uint32_t kFormatVersion = 2;
constexpr uint32_t kInputLayout = 1;  // the inputs in the order of network.h
constexpr uint32_t kSquaredClippedRelu = 1;
// Must equal the number of words readNetwork takes from the header, since the size checks are
// computed from it.
constexpr size_t kHeaderWords = 11;  // after the magic: version .. description length

// The common reflected CRC-32, one byte per step through a table built on the first call; the
// register is inverted at the start and at the end.
uint32_t crc32(const uint8_t* bytes, size_t size) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; n++) {
      uint32_t c = n;
      for (int k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; i++) c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Little-endian reads of bytes known to be there.
struct Reader {
  const uint8_t* at;
  uint32_t word() {
    // Each byte is widened to unsigned before its shift; a top byte of 128 or more shifted as an
    // int would run into the sign bit.
    const uint32_t w = uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
    at += 4;
    return w;
  }
  int16_t half() {
    const int16_t h = int16_t(uint16_t(at[0] | at[1] << 8));
    at += 2;
    return h;
  }
};

// Bytes after the description and before the checksum: input rows, first-layer biases and two rows
// of output weights at two bytes each, then the four-byte output bias. It has to follow the
// reading order in readNetwork.
constexpr size_t bodySize() {
  return 2 * (size_t(kNetworkInputs) * kNetworkHidden + kNetworkHidden + 2 * kNetworkHidden) + 4;
}

}  // namespace

// Reads the board after the move, so the mover is the side not to move and at least one move must
// have been made. The lists need room for four removals: in crazyhouse a promoted piece that
// captures another promoted piece turns off two pieces and two marks.
void recordLastMoveChanges(const Board& b, InputChanges& changes) {
  changes.added = changes.removed = 0;
  Inputs inputs{changes};
  const Color mover = otherColor(b.sideToMove), opponent = b.sideToMove;
  const Move move = b.moveHistory[b.ply - 1];
  const HistoryEntry& e = b.history[b.ply - 1];
  const Square from = fromSquare(move), to = toSquare(move);
  const PieceCode piece = movingPiece(move), promotion = promotionPiece(move);
  if (from == kDropFrom) {
    inputs.piece(mover, piece, to, true);
    // The hand has already lost the piece, so the copy that went is one above the present count:
    // dropping one of two pawns leaves 1 and turns off input 2.
    inputs.hand(mover, piece, b.holdings[mover][piece] + 1, false);
    return;
  }
  const bool crazyhouse = b.crazyhouse;
  inputs.piece(mover, piece, from, false);
  inputs.piece(mover, promotion ? promotion : piece, to, true);
  if (e.captured) {
    // Squares run up a file in steps of 1, so the pawn taken en passant stands one below the
    // target for White and one above it for Black.
    const bool enPassant = piece == kPawn && to == e.epSquare;
    inputs.piece(opponent, e.captured, enPassant ? (mover == kWhite ? to - 1 : to + 1) : to, false);
    if (crazyhouse) {
      // A captured promoted piece goes to the hand as a pawn. The hand already includes it, so the
      // present count is the number of the new copy, without the + 1 of a drop.
      const PieceCode gained = e.capturedPromoted ? kPawn : e.captured;
      inputs.hand(mover, gained, b.holdings[mover][gained], true);
      if (e.capturedPromoted) inputs.mark(opponent, to, false);
    }
  }
  // The mark now on the target square is the promoted piece's that moved there, or the promotion's.
  if (crazyhouse && (b.promotedBoard & squareMask[to])) {
    // A promoting pawn carried no mark on its starting square, so there is none to turn off.
    if (!promotion) inputs.mark(mover, from, false);
    inputs.mark(mover, to, true);
  }
  // Files are 8 squares apart, so a king step of 16 is castling. From e1 = 32 to g1 = 48 the rook
  // goes from h1 = 56 to f1 = 40; to c1 = 16 it goes from a1 = 0 to d1 = 24.
  if (piece == kKing && (to == from + 16 || to == from - 16)) {
    const bool kingside = to == from + 16;
    inputs.piece(mover, kRook, kingside ? from + 24 : from - 32, false);
    inputs.piece(mover, kRook, kingside ? from + 8 : from - 8, true);
  }
}

// Starts from the biases and adds a row for each input that is on. It needs no earlier
// accumulator, so it also serves positions that were not reached by a recorded move.
void refreshAccumulator(const Network& network, const Board& b, Accumulator& accumulator) {
  for (Color perspective : kColors) {
    int16_t* values = accumulator.values[perspective];
    std::copy(network.featureBias, network.featureBias + kNetworkHidden, values);
    uint16_t rows[kMaxInputChanges][2];
    int count = 0;
    // Rows are added a few at a time, as a move's would be.
    const auto add = [&](int input) {
      // Only this perspective's column is filled; updateValues reads no other.
      rows[count][perspective] = uint16_t(input);
      if (++count == kMaxInputChanges) {
        updateValues(network, values, rows, count, nullptr, 0, perspective, values);
        count = 0;
      }
    };
    for (Color color : kColors) {
      Bitboard pieces = b.colorBoard[color];
      while (pieces) {
        const Square s = popLowest(pieces);
        add(pieceInput(perspective, color, b.squares[s], s));
      }
      for (PieceCode piece : kHandPieces)
        for (int k = 1; k <= std::min<int>(b.holdings[color][piece], kHandCap[piece]); k++)
          add(handInput(perspective, color, piece, k));
      if (b.crazyhouse) {
        Bitboard marks = b.promotedBoard & b.colorBoard[color];
        while (marks) add(markInput(perspective, color, popLowest(marks)));
      }
    }
    // Adds the rows left from the last partial batch; with none left the values stay as they are.
    updateValues(network, values, rows, count, nullptr, 0, perspective, values);
  }
}

// The changes must be those of the one move that leads from before to after. Both perspectives use
// the same lists, each with its own input numbers.
void applyInputChanges(const Network& network, const Accumulator& before, const InputChanges& changes,
                       Accumulator& after) {
  for (Color perspective : kColors)
    updateValues(network, before.values[perspective], changes.add, changes.added, changes.remove, changes.removed,
                 perspective, after.values[perspective]);
}

int networkScore(const Network& network, const Accumulator& accumulator, Color sideToMove) {
  // The side to move always meets the first row of output weights, so the same pieces can score
  // differently depending on whose turn it is.
  const int32_t sum = squaredClippedDot(accumulator.values[sideToMove], network.outputWeights[0]) +
                      squaredClippedDot(accumulator.values[otherColor(sideToMove)], network.outputWeights[1]);
  const int64_t output = sum / kNetworkQa + network.outputBias;  // in 1/(kQa * qb)
  // An output of kNetworkQa * qb stands for 1 and scores exactly scale. The product is taken in 64
  // bits because scale can reach 100000.
  return int(output * network.scale / (int64_t(kNetworkQa) * network.qb));
}

// Returns nullptr on success, else the reason as a constant string. The network is not written to
// until the checksum has matched, but a refusal over output weights comes after most of it has
// been overwritten, so a caller must not use it after any failure.
const char* readNetwork(const uint8_t* bytes, size_t size, Network& network) {
  if (size < 4 + 4 * kHeaderWords || std::memcmp(bytes, kMagic, 4) != 0)
    return size < 4 ? "too short to be a network file" : "not a network file (no TWNN at its start)";
  Reader r{bytes + 4};
  const uint32_t version = r.word(), layout = r.word(), variants = r.word(), inputs = r.word(), hidden = r.word();
  const uint32_t outputs = r.word(), activation = r.word(), qa = r.word(), qb = r.word(), scale = r.word();
  const uint32_t described = r.word();
  if (version != kFormatVersion) return "a network file of another format version";
  if (variants == 0 || variants > (kForCrazyhouse | kForBughouse)) return "a network for no variant this engine plays";
  if (layout != kInputLayout || inputs != uint32_t(kNetworkInputs) || hidden != uint32_t(kNetworkHidden) ||
      outputs != 1 || activation != kSquaredClippedRelu || qa != uint32_t(kNetworkQa))
    return "a network of other inputs or layer sizes than this engine's";
  if (scale == 0 || scale > 100000 || qb == 0 || qb > uint32_t(kMaxNetworkQb))
    return "a network file with a scale out of range";
  // Keeps one char for the closing zero, and bounds the length before it enters the size sum
  // below.
  if (described >= kNetworkDescriptionSize) return "a network file whose description is too long";
  // The size must match exactly; past this point the reads need no bounds checks of their own.
  if (size != 4 + 4 * kHeaderWords + described + bodySize() + 4)
    return size < 4 + 4 * kHeaderWords + described + bodySize() + 4 ? "a truncated network file"
                                                                    : "a network file with bytes beyond its end";
  const size_t checked = size - 4;
  Reader tail{bytes + checked};
  // The checksum covers everything before the last four bytes, the header included.
  if (crc32(bytes, checked) != tail.word()) return "a damaged network file (its checksum does not match)";
  std::memcpy(network.description, r.at, described);
  network.description[described] = '\0';
  r.at += described;
  for (auto& row : network.featureWeights)
    for (int16_t& w : row) w = r.half();
  for (int16_t& w : network.featureBias) w = r.half();
  for (auto& half : network.outputWeights)
    for (int16_t& w : half) {
      w = r.half();
      if (w > kMaxOutputWeight || w < -kMaxOutputWeight) return "a network with output weights out of range";
    }
  network.outputBias = int32_t(r.word());
  network.variants = variants;
  network.qb = int32_t(qb);
  network.scale = int32_t(scale);
  return nullptr;
}

// --- the network in use -----------------------------------------------------

namespace {

// Whether the strong style starts with the built-in network or with its
// hand-made evaluation: the network in use is the one that wins the matches.
constexpr bool kStartWithBuiltInNetwork = true;

// The file's bytes, up to a little more than a network of this engine's sizes
// has; false when it cannot be read (a directory cannot).
bool readNetworkFile(const char* path, std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  // The spare room exceeds the header and checksum, so any valid file fits whole, while a longer
  // one is cut off but still too long for readNetwork to accept.
  bytes.resize(bodySize() + kNetworkDescriptionSize + 4096);
  const size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
  // The error flag has to be read while the file is still open.
  const bool failed = std::ferror(file);
  std::fclose(file);
  bytes.resize(read);
  return !failed;
}

}  // namespace

NetworkChoice::NetworkChoice() {
  active = kStartWithBuiltInNetwork && readNetwork(defaultNetworkBytes(), defaultNetworkSize(), network) == nullptr;
  if (!active) std::snprintf(name, sizeof name, "none");
}

// Null when no network is active or the active one was not made for this variant. The pointer
// leads into choice, so a later chooseNetwork changes what it points to.
const Network* strongNetwork(const NetworkChoice& choice, bool crazyhouse) {
  const uint32_t variant = crazyhouse ? kForCrazyhouse : kForBughouse;
  return choice.active && (choice.network.variants & variant) ? &choice.network : nullptr;
}

// Every outcome writes a message. On failure the choice stays as it was, which is why the text can
// name the network still in use.
bool chooseNetwork(NetworkChoice& choice, const char* name, char* message, size_t size) {
  if (std::strcmp(name, "none") == 0) {
    choice.active = false;
    std::snprintf(choice.name, sizeof choice.name, "none");
    std::snprintf(message, size, "the strong style evaluates without a network");
    return true;
  }
  const bool builtIn = std::strcmp(name, "default") == 0;
  std::vector<uint8_t> bytes;
  if (!builtIn && !readNetworkFile(name, bytes)) {
    std::snprintf(message, size, "Network not loaded from %s: the file cannot be read; still using %s", name,
                  choice.name);
    return false;
  }
  // Loads into a separate network, because readNetwork can fail after it has begun writing and the
  // one in use must survive that.
  const auto loaded = std::make_unique<Network>();
  const char* fault = builtIn ? readNetwork(defaultNetworkBytes(), defaultNetworkSize(), *loaded)
                              : readNetwork(bytes.data(), bytes.size(), *loaded);
  if (fault) {
    std::snprintf(message, size, "Network not loaded from %s: %s; still using %s", name, fault, choice.name);
    return false;
  }
  choice.network = *loaded;
  choice.active = true;
  std::snprintf(choice.name, sizeof choice.name, "%s", name);
  const uint32_t variants = choice.network.variants;
  std::snprintf(message, size, "network %s (%s): %s", name,
                variants == kForCrazyhouse ? "crazyhouse"
                : variants == kForBughouse ? "bughouse"
                                           : "crazyhouse, bughouse",
                choice.network.description);
  return true;
}
