// The updated class list, the one file that both programs use: placement
// writes it and clubroll reads it. Its name, and the message that names it,
// in one wording for both.
#ifndef RECORDS_UPDATED_LIST_H_
#define RECORDS_UPDATED_LIST_H_

inline constexpr char updated_list_name[] = "uclass.dat";
inline constexpr char updated_list_message[] = "error in uclass.dat";

#endif  // RECORDS_UPDATED_LIST_H_
