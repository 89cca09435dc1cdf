#include "movie/movie_info.h"

namespace korvel {

Movie theMovie;

}  // namespace korvel
