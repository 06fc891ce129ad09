// A playing style: what one search plays with — its node search and
// quiescence, its evaluation, its iterations at the root with its time plan,
// and what its helpers do. The style is chosen once per search. The root
// search, the helper threads and pondering reach it through this interface
// alone, so that another style comes as files of its own and one line in the
// list of styles (search/styles.cpp).
#pragma once

#include <span>
#include <string_view>

struct Board;
struct EvalContext;
struct SearchResult;
struct Worker;

class Style {
 public:
  virtual ~Style() = default;
  // The word that chooses it ("style NAME", the options' value).
  virtual const char* name() const = 0;
  // The style's static evaluation of the board for the side to move.
  virtual int evaluate(const Board& board, const EvalContext& context) const = 0;
  // The main search's iterations over the count root moves at
  // rootMoves(worker), under the style's time plan, with its helpers
  // started; true when the time or the depth limit ended them.
  virtual bool iterate(Worker& worker, int count, int maxIterations, SearchResult& result) const = 0;
  // How many plies iteration k of its root search looks ahead at full width:
  // the depth UCI reports and its "go depth" asks for.
  virtual int iterationPlies(int iteration) const = 0;
  // A helper's search of the position after a root move just made (height
  // 1); cutNode: searched with a null window after a better sibling.
  virtual int searchBelowRoot(Worker& worker, int alpha, int beta, int depth, bool cutNode) const = 0;
  // The search of a reply pondered on, just made on the board (height 1).
  virtual int searchPonderedReply(Worker& worker, int alpha, int beta, int depth) const = 0;
  // A helper begins a search: the style's stacks and ordering as it wants them.
  virtual void beginHelperSearch(Worker&) const {}
  // The style plays with the fixed values of bench in place of the
  // parameters start-up draws at random.
  virtual bool usesFixedParameters() const { return false; }
  // In bughouse, a mate the search finds only with the pawn and knight
  // assumed for the opponent is trouble that the partner's sit may save,
  // not yet a mate to sit through.
  virtual bool mateByAssumedPiecesIsTrouble() const { return false; }
  // In bughouse, the partner's wishes about pieces weigh in its evaluation,
  // and it tells its own.
  virtual bool worksWithPartnerWishes() const { return false; }
  // In bughouse, a sit that the partner asked for ends before our clock
  // falls far below our opponent's (a lead lost in a sit lets the opponent
  // wait for pieces and sit where we no longer can), and a partner that
  // sits at our request is told to go once we have no legal move (only a
  // piece from its board can help us then, and our clock runs).
  virtual bool sitsWithinTheTeamsClocks() const { return false; }
};

// Every style, the default one first.
std::span<const Style* const> styles();
const Style& defaultStyle();
const Style* findStyle(std::string_view name);  // nullptr for a name of none
