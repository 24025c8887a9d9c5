// The updated class list, the one file that both programs use: placement
// writes it and clubroll reads it. Its name, the message that names it, and
// the names beside it (its copy from before the latest placement, the name
// that copy is made under, and the mark of a list left part-written), in
// one wording for both.
#ifndef RECORDS_UPDATED_LIST_H_
#define RECORDS_UPDATED_LIST_H_

inline constexpr char updated_list_name[] = "uclass.dat";
inline constexpr char updated_list_message[] = "error in uclass.dat";
inline constexpr char updated_list_copy[] = "uclass.bak";
inline constexpr char updated_list_made[] = "uclass.tmp";
inline constexpr char updated_list_mark[] = "uclass.wip";
inline constexpr char updated_list_writer[] = "placement";

#endif  // RECORDS_UPDATED_LIST_H_
